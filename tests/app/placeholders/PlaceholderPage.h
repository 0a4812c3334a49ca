#pragma once
// A work page double: an empty form naming the page, whose operations only
// record that they were called.
#include "WorkPage.h"

#include <QWidget>

class PlaceholderPage final : public QWidget, public WorkPage {
public:
    PlaceholderPage(int pageIndex, QWidget* owner);
    ~PlaceholderPage() override;

    QWidget* widget() override { return this; }
    int pageIndex() const override { return index_; }
    void SetLanguage(int languageCode) override;
    void InitPlatformAxes(int axisCount, bool withAxes) override;
    void LoadWorkData() override;
    void SaveWorkData() override;
    StopKind frameStopKind() const override;
    void Stop(StopKind kind) override;
    void WaitUntilIdle() override;
    void OnClose() override;
    void OnMoveAxisSelectClick() override;
    void SetPolling(bool on) override;
    void SetExpertMode(int expert) override;
    void ResetConfigDefaults() override;
    void UpdateDeviceList() override;

    // The language code last set (-1 before any).
    int languageCode() const { return language_; }
    bool polling() const { return polling_; }

private:
    void record(const char* op, const std::string& args = {});
    int index_;
    int language_ = -1;
    bool polling_ = false;
};
