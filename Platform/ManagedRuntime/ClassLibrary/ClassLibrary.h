#pragma once
// Keeps every registration file of the class library in the link: the runtime calls it when it starts.
void OrvaneKeepClassLibrary();
