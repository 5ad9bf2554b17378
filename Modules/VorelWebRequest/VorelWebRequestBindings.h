#pragma once

// Registers the internal calls of VorelWebRequest and its download, upload and certificate
// handlers. Their managed wrappers keep the native object's address in their first field.
void RegisterVorelWebRequestBindings();
