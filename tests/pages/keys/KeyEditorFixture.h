// The key-function editor floating over a stand-in of the device hub's root
// container, a current device, a keyboard store of its own and a caller page
// that opens the editor and keeps what is handed back to it.
#pragma once

#include "tests/app/PageFixture.h"

#include "common/bus/ZMsgNames.h"
#include "common/text/KBTable.h"
#include "pages/keys/ZKeySettingPage.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZSliderUI.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

// A page that opens the editor with its own tag and keeps its answers.
struct CallerPage : ICmdMsgHandler {
    explicit CallerPage(QString t) : tag(std::move(t)) {}
    QString tag;
    int oks = 0;
    int cancels = 0;
    int updates = 0;
    // Whether the editor was still showing at the moment the OK arrived, sampled inside the
    // handler because a test looking later could see a different state.
    bool visibleAtOk = false;
    sUIShortkeyInfo got;
    QString gotName;
    // Stays -1 until an OK with this page's tag arrives; an update changes neither this nor
    // gotName.
    int gotIndex = -1;
    std::function<void()> onUpdate;

    void OnCmd(QString name, sCmdParam&) override
    {
        // Other commands return here, before the editor singleton is asked for.
        if (name != ZMsg::ZKeySettingPanel_Cancel && name != ZMsg::ZKeySettingPanel_OK &&
            name != ZMsg::ZKeySettingPage_UpdatedKeySetting)
            return;
        ZKeySettingPage* editor = ZKeySettingPage::GetInstance();
        QString t;
        sUIShortkeyInfo r;
        QString n;
        int i = 0;
        // The message parameter is ignored: the answer is read back from the editor, and t says
        // which caller it was opened for.
        editor->GetShortkeyInfo(n, i, r, t);
        // Cancels count whatever the tag, while OKs and updates count only when the tag matches.
        if (name == ZMsg::ZKeySettingPanel_Cancel) {
            ++cancels;
        } else if (name == ZMsg::ZKeySettingPanel_OK && t == tag) {
            ++oks;
            visibleAtOk = editor->isVisible();
            got = r;
            gotName = n;
            gotIndex = i;
        } else if (name == ZMsg::ZKeySettingPage_UpdatedKeySetting && t == tag) {
            ++updates;
            got = r;
            // Runs after got is stored, so the callback already sees the new record.
            if (onUpdate)
                onUpdate();
        }
    }
};

class KeyEditor : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // Commands still queued from before must not reach the widgets built below.
        ZCmd::DropPending();
        ZVKeyboardMng::SetDataFolder(m_data.path());
        m_window.resize(1000, 670);
        m_root = new ZVBoxUI;
        m_root->setParent(&m_window);
        m_root->setGeometry(0, 0, 1000, 670);
        m_editor = ZKeySettingPage::GetInstance();
        m_root->Add(m_editor);
        m_editor->SetFloat(true);
        m_editor->hide();
        m_window.show();
        m_root->Relayout();
        SetDevice(QStringLiteral("CUS_A"), 4);
    }

    void TearDown() override
    {
        // The editor goes before the root it was added to, and the root is deleted here while its
        // parent m_window, a member, still exists.
        ZKeySettingPage::Release();
        delete m_root;
        ZVKeyboardMng::Release();
        ZVKeyboardMng::SetDataFolder(QString());
        ZCmd::DropPending();
        PageFixture::TearDown();
    }

    // Only the model and the hard key count are set; the other fields keep their defaults.
    static void SetDevice(const QString& type, int hardKeys)
    {
        sTabletInfo info;
        info.sDevType = type;
        info.hbtnNum = hardKeys;
        DevInterface::SetCurTabletInfo(info);
    }

    // Opens the editor as the tablet express-key page does.
    void Open(sUIShortkeyInfo record, ZKeySettingPage::emSettingType type = ZKeySettingPage::Setting_Key,
              ZKeySettingPage::emPageType page = ZKeySettingPage::Page_Tablet, const QString& key = "HKey1",
              const QString& tag = "ZPlateShortcutPage")
    {
        m_editor->ShowModal(record, type, page, key);
        // The key index is always 0. With the default tag m_caller counts the OKs and updates;
        // with another tag only its cancels can rise.
        m_editor->LoadShortkeyInfo(key, 0, record, tag);
    }

    template <typename T = ZControlUI>
    T* Get(const QString& name) const
    {
        return qobject_cast<T*>(m_editor->findChild<T*>(name));
    }
    ZOptionUI* Opt(const QString& name) const { return Get<ZOptionUI>(name); }
    bool Shown(const QString& name) const
    {
        // A name that isn't found gives false, just like a hidden control, so a mistyped name
        // passes a test for "not shown".
        ZControlUI* c = Get(name);
        return c && c->IsInnerVisible();
    }
    // The header whose panel is open.
    QString SelectedHeader() const
    {
        for (ZOptionUI* o : m_editor->findChildren<ZOptionUI*>()) {
            // Needs both the name part and an object as user data; with no selected match the
            // result is an empty string.
            if (o->objectName().contains(QLatin1String("Page_COptionUI_")) && o->m_vUserData.isObject() &&
                o->IsSelected())
                return o->objectName();
        }
        return QString();
    }

    // A click as the user makes it, wherever the control is scrolled to.
    static void UserClick(ZButton* b)
    {
        ASSERT_NE(b, nullptr);
        // Emits the signal directly, so no mouse event, hit test or enabled check comes before the
        // slots.
        emit b->clicked();
    }

    // A key press or release in the keys field, with explicit native fields.
    bool Key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, quint32 scanCode)
    {
        // Virtual key and native modifiers are 0 and the text is empty, so only the Qt key,
        // modifiers and scan code can tell keys apart.
        QKeyEvent e(type, qtKey, mods, scanCode, 0, 0);
        return QApplication::sendEvent(m_editor->KeyInput().Field()->GetEdit(), &e);
    }
    static void Press(QWidget* w, QPoint local)
    {
        QMouseEvent e(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void Move(QWidget* w, QPoint local)
    {
        // No button changes during a move, but the left one is reported as held, which makes this
        // a drag.
        QMouseEvent e(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void Release(QWidget* w, QPoint local)
    {
        // The left button is the one that changed and is no longer among those held, the reverse
        // of Press.
        QMouseEvent e(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    QWidget m_window;
    ZVBoxUI* m_root = nullptr;
    ZKeySettingPage* m_editor = nullptr;
    // Its tag equals Open's default tag; the two must stay the same for answers to be counted.
    CallerPage m_caller{QStringLiteral("ZPlateShortcutPage")};
};
