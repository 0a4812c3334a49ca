#pragma once
// Registers the default motion configurations as the work-data reset's
// hooks, so first start and a reset write real defaults.
void RegisterMotionConfigDefaults();
