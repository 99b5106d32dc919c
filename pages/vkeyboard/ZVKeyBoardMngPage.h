// Virtual-keyboard tab of the device page: the keyboards of the current
// device's model in a list, a panel offering the layouts of a new keyboard,
// and the current keyboard's settings (enable box, name, size, transparency)
// with a preview of its keys. Changes go to the keyboard store at once.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "settings/vkeyboard/ZVKeyboard.h"
#include "skin/ZControlUI.h"

#include <QString>

class ZButton;
class ZEditUI;
class ZHBoxUI;
class ZOptionUI;
class ZScrollBarUI;
class ZSliderUI;
class ZTabCtrl;
class ZVBoxUI;
class QFontMetrics;
class QMouseEvent;

class ZVKeyBoardMngPage : public ZControlUI, public ICmdMsgHandler {
    Q_OBJECT
public:
    explicit ZVKeyBoardMngPage(QWidget* parent);
    ~ZVKeyBoardMngPage() override;

    static ZVKeyBoardMngPage* GetInstance() { return m_pInstance; }
    static int BestHeight() { return 530; }
    // Widest name kept while typing, in pixels of the edit's skin font.
    static constexpr int kNameWidth = 160;
    // Length of `text` to keep so that a name of more than 10 characters is
    // no wider than kNameWidth (unless its first 10 already are).
    static int NameLengthToKeep(const QString& text, const QFontMetrics& metrics);

    // Refreshes from the store and selects `guid` (empty: the current one).
    void UpdateUIStatus(QString guid);
    void UpdateVKeyBoardList(QString guid);
    void UpdateVKeyBoardUI(QString guid);
    ZOptionUI* FindOpt_VKeyBoard(QString guid);

    void OnAddVK();
    void OnCreateVKeyBoard(ZVKeyboard::emKeyLayoutType layout);
    void OnDeleteVK();
    void ShowCurrentVKeyBoard(bool force, int mode);

    void OnCmd(QString name, sCmdParam& param) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

    ZTabCtrl* m_pMainTabs = nullptr;
    ZTabCtrl* m_pListTabs = nullptr;
    ZVBoxUI* m_pListColumn = nullptr;
    ZVBoxUI* m_pVKList = nullptr;
    ZVBoxUI* m_pEditColumn = nullptr;
    ZVBoxUI* m_pTypePanel = nullptr;
    QString m_strCurGUID;
    ZHBoxUI* m_pPreviewRow = nullptr;

public slots:
    void OnClicked(ZButton* button);
    void OnSelectChanged(ZOptionUI* option);
    void OnTextChanged(ZEditUI* edit, QString text);
    void OnSizeChanged(ZSliderUI* slider, int value);
    void OnTransparencyChanged(ZSliderUI* slider, int value);

private:
    void BuildListColumn();
    ZVBoxUI* BuildEmptyPanel();
    void BuildTypePanel();
    ZButton* CreateVKeyTypeBtn(const QString& name, const QString& text, int layout);
    void BuildEditColumn();
    ZSliderUI* CreateSlider(const QString& name, int max, int ticks, int thumb, bool silentDrag);
    ZOptionUI* CreateOpt_VKeyBoard(const QString& name, const QString& text, const QString& group, int layout);
    void StoreName();
    void DragScroll(QObject* obj, QMouseEvent* e);
    template <typename T>
    T* Find(const QString& name) const;
    ZEditUI* NameEdit() const;
    ZOptionUI* EnableBox() const;

    static ZVKeyBoardMngPage* m_pInstance;
};
