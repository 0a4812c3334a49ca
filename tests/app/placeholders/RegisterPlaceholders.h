#pragma once
// Registers a recording double for every page and window the frame makes
// (the work menu is the real one). Real pages and windows a test needs
// register over them afterwards.
void RegisterPlaceholders();
