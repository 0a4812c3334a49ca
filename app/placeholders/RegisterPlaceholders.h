#pragma once
// Registers a placeholder for every page and window the frame makes. Called
// first at start; real pages and windows register over them afterwards.
void RegisterPlaceholders();
