#pragma once

// The internal calls of the managed TextGenerator and of the managed Font's queries.
void RegisterTextRenderingBindings();
