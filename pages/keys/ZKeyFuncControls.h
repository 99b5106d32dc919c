// The control kinds of the key-function editor's panels, and the two signals
// through which every control built here reports to the editor.
#pragma once

#include "common/base/ZQXTypes.h"

#include <QObject>
#include <QString>

class QWidget;
class ZButton;
class ZEditUI;
class ZOptionUI;
class ZVBoxUI;

class ZKeyFuncControls : public QObject {
    Q_OBJECT
public:
    // Option groups are named after `owner`, so that two editors never share one.
    explicit ZKeyFuncControls(const QWidget* owner) : m_pOwner(owner) {}

    QString GroupName(const char* prefix) const;
    // The group of the panel headers.
    QString HeaderGroup() const { return GroupName("ZKeySettingPage:"); }

    ZOptionUI* CreateOpt_Header(const QString& name, const QString& text, const QString& group);
    ZOptionUI* CreateOpt(const QString& name, const QString& text, const QString& group);
    ZOptionUI* CreateCheckBox(const QString& name, const QString& text);
    ZEditUI* CreateEdit(const QString& name, unsigned colour, int font, int width, int height);
    ZEditUI* CreateEdit_EKey(const QString& name, unsigned colour, int font, int width, int height);
    ZVBoxUI* CreateToolItem(const QString& boxName, const QString& optName, const QString& text, const QString& group);
    // Reports the control's changes through the signals below.
    void Report(ZOptionUI* option);
    void Report(ZButton* button);

    // A panel "ZKeySettingPage_ZVBox_<word>" with its header and its body
    // "<panel>_Body" (above the header when bodyFirst).
    ZVBoxUI* PanelFrame(const QString& word, const QString& headerName, const QString& headerText, bool bodyFirst);
    // Closes the built panel: its body hidden and as high as its items plus
    // bodyExtra, the panel as high as its header.
    static void FinishPanel(ZVBoxUI* panel, ZVBoxUI* body, int bodyExtra);
    static ZVBoxUI* BodyOf(ZVBoxUI* panel);
    // A box in the body with `left` pixels of inset.
    static ZVBoxUI* InnerBox(ZVBoxUI* body, int left);

signals:
    void SelectChanged(ZOptionUI* option);
    void Clicked(ZButton* button);

private:
    const QWidget* m_pOwner;
};
