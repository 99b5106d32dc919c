// The virtual-keyboard tab and its preview against the packed skin, a
// keyboard store in the test's data folder, a current device and the
// key-function editor floating over the same window, with every bus command
// logged.
#pragma once

#include "tests/app/PageFixture.h"

#include "pages/keys/ZKeySettingPage.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZMsgDlg.h"
#include "skin/ZSliderUI.h"
#include "vkeyboard/ZVKeyBoardMngPage.h"
#include "vkeyboard/ZVKeyBoardUI.h"
#include "vkeyboard/store/ZVKeyboardMng.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <memory>

class VKeyboardPage : public PageFixture {
protected:
    static constexpr const char* kDev = "CUS_A";

    void SetUp() override
    {
        PageFixture::SetUp();
        ZCmd::DropPending();
        ZVKeyboardMng::Release();
        ZVKeyboardMng::SetDataFolder(m_data.path());
        sTabletInfo info;
        info.sDevType = QLatin1String(kDev);
        info.hbtnNum = 4;
        DevInterface::SetCurTabletInfo(info);
        m_window.resize(1000, 670);
        m_root = new ZVBoxUI;
        m_root->setParent(&m_window);
        m_root->setGeometry(0, 0, 1000, 670);
        m_editor = ZKeySettingPage::GetInstance();
        m_root->Add(m_editor);
        m_editor->SetFloat(true);
        m_editor->hide();
        m_bus = std::make_unique<BusLog>();
    }

    void TearDown() override
    {
        m_bus.reset();
        ZKeySettingPage::Release();
        delete m_root;
        Deliver();
        ZVKeyboardMng::Release();
        ZVKeyboardMng::SetDataFolder(QString());
        ZCmd::DropPending();
        PageFixture::TearDown();
    }

    // Appends a keyboard whose keys have no function; returns its GUID.
    static QString AddKeyboard(int layout, const QString& name = QString())
    {
        static int serial = 0;
        Json::Value json(Json::objectValue);
        json["LayoutType"] = layout;
        json["GUID"] = QStringLiteral("{kb-%1}").arg(++serial).toStdString();
        json["CustomName"] = name.toStdString();
        json["Keys"] = Json::Value(Json::arrayValue);
        ZVKeyboard* kb = ZVKeyboard::FromJson(json);
        ZVKeyboardMng::GetZVKList(QLatin1String(kDev))->Append(kb);
        return kb->GUID;
    }
    static ZVKeyboard* Keyboard(const QString& guid) { return ZVKeyboardMng::FindVKeyboard(QLatin1String(kDev), guid); }
    static std::vector<QString> Ids()
    {
        std::vector<QString> ids;
        ZVKeyboardMng::GetVKeyboardIDList(QLatin1String(kDev), ids);
        return ids;
    }
    // The saved store as the next start reads it.
    Json::Value Saved() const
    {
        QFile f(ZVKeyboardMng::FilePath());
        Json::Value root;
        if (!f.open(QIODevice::ReadOnly))
            return root;
        Json::Reader().parse(f.readAll().toStdString(), root);
        return root;
    }

    // The tab as the device page holds it, shown in the test window.
    ZVKeyBoardMngPage& Page()
    {
        if (!m_page) {
            m_page = new ZVKeyBoardMngPage(nullptr);
            m_root->Add(m_page);
            m_window.show();
            m_root->Relayout();
            m_editor->raise();
            Deliver();
        }
        return *m_page;
    }
    template <typename T = ZControlUI>
    T* Get(const QString& name) const
    {
        return m_page ? m_page->findChild<T*>(name) : nullptr;
    }
    ZVKeyBoardUI* Preview() const { return m_page ? m_page->findChild<ZVKeyBoardUI*>() : nullptr; }
    ZEditUI* NameEdit() const { return Get<ZEditUI>(QStringLiteral("ZVKeyBoardMngPage_ZEditUI_VKeyBoardName")); }
    ZButton* AddButton() const { return Get<ZButton>(QStringLiteral("ZVKeyBoardMngPage_ZButtonUI_AddVK")); }

    // A press and release as the user makes them.
    static void Click(QWidget* w, QPoint at = QPoint(-1, -1))
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.x() < 0 ? w->rect().center() : at);
    }

    // Answers the confirmation question as soon as it is asked.
    static void AnswerNextQuestion(bool ok)
    {
        QTimer::singleShot(0, [ok] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = qobject_cast<ZMsgDlg*>(w))
                    if (dlg->isVisible())
                        QTest::mouseClick(ok ? dlg->m_pBtnOK : dlg->m_pBtnCancel, Qt::LeftButton);
        });
    }

    static void ShotOf(QWidget& w, const QString& name)
    {
        ASSERT_FALSE(w.size().isEmpty());
        Shot(w, name, QStringLiteral("bk.png"));
    }

    QWidget m_window;
    ZVBoxUI* m_root = nullptr;
    ZKeySettingPage* m_editor = nullptr;
    ZVKeyBoardMngPage* m_page = nullptr;
    std::unique_ptr<BusLog> m_bus;
};
