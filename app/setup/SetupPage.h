#pragma once
// The way every setup page works, once: a page shows the selected axis's
// fields of the bound platform's configuration image, stores each edit at
// once (into every configurable axis with "To All"), colours a setting's
// label black when the device agrees and red when it differs, and writes
// settings to the device from its Apply buttons.
//
// Fields are addressed by their descriptors (MotionConfig.h): on PCI and
// RTEX inside the axis's record, on the networked platform inside the
// channel record of the axis's channel in the record of its node's position
// in the node search (AxisNodePosition).
#include "ByteView.h"
#include "MotionConfig.h"

#include <QWidget>

#include <functional>
#include <vector>

class CSelLib;
class QChar;
class TQUENSpinEdit;
class TSettingsForm;

// Where a field lives on the networked platform.
enum class NwioPart { Config, Scale };

class SetupPage : public QWidget {
    Q_OBJECT
public:
    SetupPage(TSettingsForm* settings, QWidget* parent);

    // Shows the selected axis; runs RefreshColours at its end. With no axis
    // selected, or on a platform the page has no fields for, it shows
    // nothing (ShowNothing).
    virtual void LoadConfig() = 0;
    // Compares every shown setting with the device and colours the labels.
    virtual void RefreshColours() = 0;
    // Brings what the page shows into the image (the general page, before
    // an export); others hold nothing unsaved.
    virtual void SaveControls() {}
    // Every control that shows a field goes blank (no text, no item,
    // unchecked) and every label black.
    virtual void ShowNothing() = 0;

    int Loading = 0;
    // The platform the page was made for: it shows and edits that
    // platform's configuration only, and nothing while another is bound.
    const int Platform;

    // Label colours (Windows order: 255 red, 0 black).
    static constexpr int ColourEqual = 0;
    static constexpr int ColourDiffer = 255;
    static void SetColour(QWidget* label, int colour);
    static int Colour(const QWidget* label);

    // The key-press filter of the number fields: digits, ".", "-" and
    // backspace pass, every other key is dropped (becomes a null char).
    static void cesedtChkKeyValue(TQUENSpinEdit* sender, QChar& key);
    // The number fields' mouse-down: the keypad when KeypadMode is 1 and
    // the keypad library is loaded.
    static void KeyPadMouseDown(TQUENSpinEdit* edit);
    // Wires both on a number field.
    static void AttachNumberField(TQUENSpinEdit* edit);

    // Width of the pages docked beside the axis list: room for the longest
    // list items (the home modes) on a row of their own.
    static constexpr int PageWidth = 540;
    // The height a control takes in a row: a number field is as tall as its
    // text and gauge strip need, whatever height it was given.
    static int RowHeight(const QWidget* control);
    // Width of a caption column that shows each of these captions whole.
    static int CaptionWidth(const QWidget* parent, std::initializer_list<const char*> captions);

protected:
    void showEvent(QShowEvent* e) override;

    int platform() const;
    // Whether the page edits the bound platform's configuration: it was
    // made for that platform, and the platform has pages (PCI, networked,
    // RTEX).
    bool editsBoundPlatform() const;
    int selectedAxis() const;
    // The bytes a field of an axis lives in: the axis record on PCI and
    // RTEX, the channel's record on the networked platform; empty when the
    // axis addresses nothing or the page does not edit the bound platform.
    ByteView axisBytes(int axis, NwioPart part = NwioPart::Config) const;
    // The axes a change reaches: every configurable axis with "To All",
    // else the selected one (none when no axis is selected or the page
    // does not edit the bound platform).
    std::vector<int> changeAxes() const;
    // The axes an Apply writes, in order (same rule).
    std::vector<int> applyAxes() const { return changeAxes(); }

    // The stored value of a field of an axis; false (value 0) when the
    // bound platform has no such field (f null) or the axis addresses no
    // record.
    bool readField(int axis, const motioncfg::Field* f, double* value, NwioPart part = NwioPart::Config) const;
    // Stores the value into the field of every axis of changeAxes().
    void storeField(const motioncfg::Field& f, double value, NwioPart part = NwioPart::Config);

    // Runs write for each axis of applyAxes(). On PCI the first nonzero
    // result shows the SDK's last error and ends the loop; elsewhere the
    // results are not examined. Returns the number of axes written; failed
    // tells whether a PCI write failed.
    int applyLoop(const std::function<int(int axis)>& write, bool* failed = nullptr);

    // A control that shows a field, blank: a number field or text without
    // text, a list without a selected item, a check box unchecked. Runs
    // no change handler of the page (Loading is set around it).
    void blank(QWidget* control);
    // Every row's control blank and the element its comparison colours black.
    template <class Controls, class ColourElement>
    void blankRows(const Controls& controls, ColourElement colourOf) {
        for (size_t r = 0; r < controls.size(); ++r) {
            blank(controls[r]);
            SetColour(colourOf(int(r)), ColourEqual);
        }
    }

    CSelLib* Lib;
    TSettingsForm* Settings;
};
