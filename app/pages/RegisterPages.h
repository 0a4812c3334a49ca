#pragma once
// Registers the motion pages with their work-data reset functions.
void RegisterPages();
