// The control kinds of the dial editor (switch rows, panel headers, radio
// items, check boxes, key fields), and the two signals through which every
// control built here reports to the editor.
#pragma once

#include <QObject>
#include <QString>

class QWidget;
class ZButton;
class ZEditUI;
class ZHBoxUI;
class ZOptionUI;

class ZDialControls : public QObject {
    Q_OBJECT
public:
    // Option groups are named after `owner`, so that two editors never share one.
    explicit ZDialControls(const QWidget* owner) : m_pOwner(owner) {}

    QString GroupName(const QString& prefix) const;
    // The group of the panel headers.
    QString HeaderGroup() const { return GroupName(QStringLiteral("ZDialSettingPage:")); }

    // A title with a description beside a toggle named `name`.
    ZHBoxUI* CreateSwitch(const QString& name, const QString& title, const QString& description);
    ZOptionUI* CreateOpt_Header(const QString& name, const QString& text, const QString& group);
    ZOptionUI* CreateOpt(const QString& name, const QString& text, const QString& group);
    ZOptionUI* CreateCheckBox(const QString& name, const QString& text);
    // A key field with its clear button `clearName`.
    ZEditUI* CreateEdit_EKey(const QString& name, const QString& clearName);

signals:
    void SelectChanged(ZOptionUI* option);
    void Clicked(ZButton* button);

private:
    ZOptionUI* NewOption(const QString& name, const QString& text, int font, int height, const QString& group,
                         int leftMargin, int rightMargin);

    const QWidget* m_pOwner;
};
