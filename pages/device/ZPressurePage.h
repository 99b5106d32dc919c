// The right half of the pen tab: the pressure curve with its presets and
// reset, the test area with the pressure bar, and the advanced-settings
// button. Keeps the curve editor and the sample stroke in step with the
// stored pen configuration and repairs the empty curve of a newly described
// device.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "settings/records/sUIPenConfig.h"

#include <QWidget>

class QTabletEvent;
class ZButton;
class ZLabelUI;
class ZPressureControlUI;
class ZPressureTestUI;
class ZVProgressBar;

class ZPressurePage : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    explicit ZPressurePage(QWidget* parent = nullptr);

    void SetUIStatus(sUIPenConfig& config, bool clear);
    void SetPressureCoefficient(int preset);
    void OnDefualtCoefficient();
    void OnSeniorSetting();
    // Tablet pressure 0 .. 1 for the test area and the bar.
    void SetPenPreesure(float pressure);
    void OnCmd(QString name, sCmdParam& param) override;

    ZPressureControlUI* ControlUI() const { return m_pControlUI; }
    ZPressureTestUI* TestUI() const { return m_pTestUI; }
    ZVProgressBar* ProBar() const;

    // The preset's points in the 188-pixel frame, y upwards; false for the
    // default curve.
    static bool PresetPoints(int preset, int pts[6]);

public slots:
    void OnClicked(ZButton* button);

protected:
    void tabletEvent(QTabletEvent* e) override;

private:
    void Build();
    ZButton* ImageButton(const QString& name, const QString& normal, const QString& hot, int w, int h);

    ZLabelUI* m_pMaxLabel = nullptr;
    ZPressureTestUI* m_pTestUI = nullptr;
    ZPressureControlUI* m_pControlUI = nullptr;
};
