#pragma once
// Registers the built pages over their placeholders, with their work-data
// reset functions.
void RegisterPages();
