#pragma once
// Windows of the Tools and Settings menus that the frame only creates,
// shows and closes.
enum class ToolWindow : int {
    DebugCenter = 0,
    InterruptMonitor = 1,
    SpeedGraph = 2,
    Emulator3DConfig = 3,
    Count = 4,
};
