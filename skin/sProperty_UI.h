// Skin record carried by every skinned control.
#pragma once

#include <QString>

class QWidget;

class sProperty_UI {
public:
    using HookFunc_Construct = void (*)(sProperty_UI* ui);
    using HookFunc_Destruct = void (*)(sProperty_UI* ui);
    using HookFunc_SetText = QString (*)(sProperty_UI* ui, QString text);

    explicit sProperty_UI(QWidget* owner);
    virtual ~sProperty_UI();
    sProperty_UI(const sProperty_UI&) = delete;
    sProperty_UI& operator=(const sProperty_UI&) = delete;

    virtual QString GetPropClass() { return QStringLiteral("sProperty_UI"); }

    // One hook of each kind for the whole process; a later call replaces it.
    static void SetHook_Construct(HookFunc_Construct fn) { m_pHookFunc_Construct = fn; }
    static void SetHook_Destruct(HookFunc_Destruct fn) { m_pHookFunc_Destruct = fn; }
    static void SetHook_SetText(HookFunc_SetText fn) { m_pHookFunc_SetText = fn; }

    // Stores the text (through the set-text hook when one is installed) and repaints the owner.
    void SetText(QString text);

    QString m_strText;            // text as shown (already translated)
    QWidget* m_pOwner = nullptr;  // repainted after changes; not owned

    static HookFunc_Construct m_pHookFunc_Construct;
    static HookFunc_Destruct m_pHookFunc_Destruct;
    static HookFunc_SetText m_pHookFunc_SetText;
};
