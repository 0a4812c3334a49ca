#pragma once
// Registers the status strip, the device list, the monitor container with its
// monitors and the tool windows.
void RegisterStatusWindows();
