// The dial editor in a host page, as the device page holds it, with a caller
// that keeps the edited record the way the express-key pages do.
#pragma once

#include "model/ZShell.h"
#include "pages/keys/ZDialSettingPage.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZListUI.h"
#include "tests/app/PageFixture.h"
#include "tests/support/UsKeyboard.h"

#include <QApplication>
#include <functional>
#include <memory>

// Opens the editor for one dial and stores the result while it is visible
// and the tag is its own; a cancellation deselects the key.
struct DialCaller : ICmdMsgHandler {
    QString tag = QStringLiteral("ZPlateShortcutPage_MKey");
    bool visible = true;
    int selectedKey = -1;
    int oks = 0;
    int cancels = 0;
    int stored = 0;
    bool editorShownDuringOK = false;

    void Open(int index, sUIMKeyInfo& info)
    {
        selectedKey = index;
        ZDialSettingPage* editor = ZDialSettingPage::GetInstance();
        editor->ShowModal(false);
        editor->LoadShortkeyInfo(index, info, tag);
    }

    void OnCmd(QString name, sCmdParam&) override
    {
        if (name == QLatin1String("ZDialSettingPage_OK")) {
            ++oks;
            ZDialSettingPage* editor = ZDialSettingPage::GetInstance();
            editorShownDuringOK = editor->isVisible();
            int index = 0;
            sUIMKeyInfo info;
            QString from;
            editor->GetShortkeyInfo(index, info, from);
            if (visible && from == tag) {
                ZShell::SetMKeyInfo(index, info);
                ++stored;
            }
        } else if (name == QLatin1String("ZDialSettingPage_Cancel")) {
            ++cancels;
            selectedKey = -1;
        }
    }
};

class DialEditorFixture : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        Make();
    }

    void TearDown() override
    {
        Drop();
        Deliver();
        PageFixture::TearDown();
    }

    void Make()
    {
        m_host = std::make_unique<ZVBoxUI>();
        m_host->resize(1000, 670);
        m_editor = ZDialSettingPage::GetInstance();
        m_editor->SetFloat(true);
        m_host->Add(m_editor);
        m_editor->hide();
        m_host->show();
    }

    void Drop()
    {
        if (m_host && m_editor)
            m_host->Remove(m_editor);
        ZDialSettingPage::Release();
        m_host.reset();
        m_editor = nullptr;
    }

    template <typename T = ZOptionUI>
    T* Find(const QString& name) const
    {
        return m_editor->findChild<T*>(name);
    }
    bool Selected(const QString& name) const
    {
        ZOptionUI* o = Find(name);
        return o && o->IsSelected();
    }
    // A user's pick: the option selects itself and tells the editor.
    void Pick(const QString& name)
    {
        ZOptionUI* o = Find(name);
        ASSERT_NE(o, nullptr) << name.toStdString();
        o->OnClicked();
    }

    // A pick in the open list of function groups.
    void PickGroup(int index)
    {
        auto* combo = Find<ZCombUI>(QStringLiteral("ZDialSettingPage_ZCombUI_Group"));
        ASSERT_NE(combo, nullptr);
        combo->SelectItem(index, true);
    }

    // Loads, confirms and hands back.
    sUIMKeyInfo Commit(sUIMKeyInfo info, const std::function<void()>& edit = {})
    {
        m_editor->ShowModal(false);
        m_editor->LoadShortkeyInfo(0, info, QStringLiteral("t"));
        if (edit)
            edit();
        m_editor->OnOK();
        int index = -1;
        QString tag;
        sUIMKeyInfo out;
        m_editor->GetShortkeyInfo(index, out, tag);
        return out;
    }

    static sUIMKeyInfo Dial(std::vector<sMuxFunc_Pellan> groups, int current = 0)
    {
        sUIMKeyInfo info;
        info.CurGroupIndex = current;
        for (size_t i = 0; i < groups.size(); ++i)
            info.mapMuxFunc[sUIMKeyInfo::FuncGroupName(static_cast<int>(i))] = groups[i];
        return info;
    }

    // Keys pressed together in a key edit (and released in the reverse
    // order), as the keyboard sends them.
    void Keys(ZEditUI* edit, const std::vector<unsigned long>& chord)
    {
        m_keyboard.FocusOn(edit->GetEdit());
        m_keyboard.Chord(chord);
    }

    ZDialSettingPage* m_editor = nullptr;
    std::unique_ptr<ZVBoxUI> m_host;
    UsKeyboard::Keyboard m_keyboard;
};
