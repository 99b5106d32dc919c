// Full-screen overlay that shows a device's picture with a leader line from
// each express key and dial to the name of its function in one application.
// The same device's request closes it again.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "settings/catalog/sDevLayout.h"

#include <QDialog>
#include <QRect>
#include <json/value.h>

class QImage;
class QPainter;
class ZButton;
class ZCanvasUI;
struct sUITabletConfig;

class ZShowEKeyValueDlg : public QDialog, public ICmdMsgHandler {
    Q_OBJECT
public:
    static ZShowEKeyValueDlg* GetInstance(QWidget* parent);
    // The overlay lives until the program ends.
    static void Release() {}
    ~ZShowEKeyValueDlg() override;

    // Opens the overlay for that device and application inside screenRect,
    // or closes it when it already shows that device.
    void ShowModal(QWidget* parent, QRect screenRect, QString rdCode, QString appPath);
    void OnCmd(QString name, sCmdParam& param) override;
    void RelayoutUI();
    void DrawEKeyV(ZCanvasUI* canvas, QPainter& painter, const QRect& rect);
    static ZQX::POINT GetVPoint(const ZQX::POINT& point, const ZQX::RECT& rect);

    QString RDCode() const { return m_strRDCode; }
    QString AppPath() const { return m_strAppPath; }
    bool HasPicture() const { return m_pDevImg != nullptr; }
    // The functions it shows: those of the application's entry, else the
    // device's own; false without a device.
    bool ShownConfig(sUITabletConfig& config) const;

public slots:
    void OnClicked(ZButton* button);

private:
    explicit ZShowEKeyValueDlg(QWidget* parent);
    void BuildItems();
    static void DrawEKeyV_wrap(ZCanvasUI* canvas, QPainter& painter, const QRect& rect, void* data);

    QString m_strRDCode;
    QString m_strAppPath;
    Json::Value m_vEKeyView;
    ZCanvasUI* m_pCanvas = nullptr;
    QRect m_rcScreen{QPoint(-1, -1), QPoint(-1, -1)};
    QImage* m_pDevImg = nullptr;
    sDevLayout m_DevLayout;

    static ZShowEKeyValueDlg* m_pInstance;
};
