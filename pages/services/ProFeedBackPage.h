// Feedback dialog: a type, an optional contact, a description of up to 500
// characters and up to four pictures; "Submit" hands a prepared mail to the
// system's mail program.
#pragma once

#include "common/bus/ICmdMsgHandler.h"

#include <QDialog>
#include <QString>

class QImage;
class ZButton;
class ZCombUI;
class ZEditUI;
class ZHBoxUI;
class ZOptionUI;
class ZRichEditUI;
class ZVBoxUI;

class ProFeedBackPage : public QDialog, public ICmdMsgHandler {
    Q_OBJECT
public:
    // Asks for one picture file; the file dialog unless a test replaces it.
    using FilePicker = QString (*)(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

    static ProFeedBackPage* GetInstance();
    static int ShowModal(QWidget* parent);
    static void Release();
    static void SetFilePicker(FilePicker picker);
    // Where ShowModal puts a dialog of size `dlg` over a parent of size `parent` (parent coordinates).
    static QPoint PlaceOverParent(QSize parent, QSize dlg);

    void OnCmd(QString name, sCmdParam& param) override;
    bool eventFilter(QObject* object, QEvent* event) override;

    QString FeedbackType() const { return m_strType; }
    qint64 PictureCount() const { return m_nImageCount; }
    // The mail body of the current fields.
    QString MailBody();

    ZVBoxUI* Build();
    ZHBoxUI* BuildTopBar();
    ZVBoxUI* BuildBody();
    ZButton* CreateBtn_RebackCombItem(QString name, QString text);
    ZHBoxUI* CreateNumCount(QString countName, QString caption, QString suffix, int width, int height);
    ZEditUI* CreateEdit_EKey(QString name, QString hint, int width, int height);
    ZRichEditUI* CreateRichEdit_EKey(QString name, QString hint, int width, int height);
    ZButton* CreateImageBox(QString name, QImage* normal, QImage* hot, int width, int height);

public slots:
    void OnSelectChanged(ZOptionUI*) {}
    void OnBtnClicked(ZButton* button);
    void OnUpdataEdit(QString editName, int flag, int length);
    void OnUpdateImageCount();
    void OnShowDeliog();
    void OnSubmit();
    bool SendEmial(QString body);
    QString GetSysVersion();
    QString GetSysVersion_Mac();
    QString GetSysVersion_Win();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    explicit ProFeedBackPage(QWidget* parent = nullptr);
    ~ProFeedBackPage() override;
    // The field's text; its untouched hint counts as empty.
    QString ContactText() const;
    QString DescriptionText() const;

    QString m_strType;
    QString m_strLastPath;
    ZHBoxUI* m_pImages = nullptr;
    qint64 m_nImageCount = 0;
    ZEditUI* m_pContact = nullptr;
    ZRichEditUI* m_pContent = nullptr;
    int m_nPressX = 0;
    int m_nPressY = 0;
    bool m_bDragging = false;
    ZCombUI* m_pType = nullptr;

    static ProFeedBackPage* m_pInstance;
    static FilePicker m_pPicker;
};
