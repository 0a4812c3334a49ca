#pragma once
// What the frame uses of the work menu (TWorkMenuForm), docked into the
// Action Menu sheet.
class QWidget;

class WorkMenuWindow {
public:
    virtual ~WorkMenuWindow() = default;
    virtual QWidget* widget() = 0;
    // Enables the tiles that the bound platform offers.
    virtual void EnableWorkMenuItems() = 0;
};
