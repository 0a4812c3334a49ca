#pragma once
// Registers the status windows built so far over their placeholders.
void RegisterStatusWindows();
