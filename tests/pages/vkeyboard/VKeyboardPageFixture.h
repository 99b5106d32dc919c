// The virtual-keyboard tab and its preview in the key-function editor's test
// window (packed skin, a current device, a keyboard store in the test's data
// folder), with every bus command logged.
#pragma once

#include "tests/pages/keys/KeyEditorFixture.h"

#include "skin/ZMsgDlg.h"
#include "pages/vkeyboard/ZVKeyBoardMngPage.h"
#include "pages/vkeyboard/ZVKeyBoardUI.h"
#include "pages/vkeyboard/ZVKeyBoardWnd.h"
#include "settings/store/StoreSaver.h"
#include "tests/support/TestHelper.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <memory>

class VKeyboardPage : public KeyEditor {
protected:
    static constexpr const char* kDev = "CUS_A";

    void SetUp() override
    {
        KeyEditor::SetUp();
        m_bus = std::make_unique<BusLog>();
    }
    void TearDown() override
    {
        // A keyboard window the page showed (its enable box) goes with the test.
        ZVKeyBoardWnd::CloseAllWnd();
        m_bus.reset();
        KeyEditor::TearDown();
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
    // The saved store as the next start reads it, once the saves asked for
    // landed.
    Json::Value Saved() const
    {
        EXPECT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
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
    // A key typed into the editor's key field.
    void TypeKey(int qtKey, quint32 scanCode) { Key(QEvent::KeyPress, qtKey, Qt::NoModifier, scanCode); }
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

    ZVKeyBoardMngPage* m_page = nullptr;
    std::unique_ptr<BusLog> m_bus;
};
