// The function-class panels of the dial editor: default functions, custom
// keys (ZDialKeyInput's fields), mouse modifiers, multimedia, the quick
// functions of five applications and no function; each a header over a body
// of items. It shows a function group in them and writes them back into one.
#pragma once

#include <QString>

class ZDialControls;
class ZDialKeyInput;
class ZOptionUI;
class ZVBoxUI;
class QStringList;
class QWidget;
struct sMuxFunc_Pellan;

class ZDialFuncPanels {
public:
    // Options are looked up below `editor`.
    ZDialFuncPanels(const QWidget* editor, ZDialControls& controls, ZDialKeyInput& keyInput)
        : m_pEditor(editor), m_Controls(controls), m_KeyInput(keyInput)
    {
    }

    // Name of the quick-function item of an application.
    static QString AppQuickFuncItemName(const QString& app, const QString& func);

    // Hands each panel to `add`, in the order of the list.
    template <typename Add>
    void Build(Add add)
    {
        add(BuildSetingPanel_Default());
        add(BuildSetingPanel_Keyboard());
        add(BuildSetingPanel_Mouse());
        add(BuildSetingPanel_Multimedia());
        add(BuildSetingPanel_Photoshop());
        add(BuildSetingPanel_Ligtroom());
        add(BuildSetingPanel_Premiere());
        add(BuildSetingPanel_ClipStudioPaint());
        add(BuildSetingPanel_TVPaintAnimation());
        add(BuildSetingPanel_NoFunctionPage());
    }

    // The group's choices into the items (the custom keys are the key
    // input's); the group's own header is not selected here.
    void Show(sMuxFunc_Pellan& group);
    // The items into the group.
    void Read(sMuxFunc_Pellan& group) const;
    // The first selected header of the function classes, empty when none is.
    QString SelectedHeader() const;
    ZOptionUI* Option(const QString& name) const;

private:
    ZVBoxUI* BuildSetingPanel_Default();
    ZVBoxUI* BuildSetingPanel_Keyboard();
    ZVBoxUI* BuildSetingPanel_Mouse();
    ZVBoxUI* BuildSetingPanel_Multimedia();
    ZVBoxUI* BuildSetingPanel_Photoshop();
    ZVBoxUI* BuildSetingPanel_Ligtroom();
    ZVBoxUI* BuildSetingPanel_Premiere();
    ZVBoxUI* BuildSetingPanel_ClipStudioPaint();
    ZVBoxUI* BuildSetingPanel_TVPaintAnimation();
    ZVBoxUI* BuildSetingPanel_NoFunctionPage();
    ZVBoxUI* BuildPanel(const QString& panelName, const QString& headerName, const QString& text, int radius);
    ZVBoxUI* BuildAppPanel(const QString& key, const QString& app);
    ZVBoxUI* LinedBody(ZVBoxUI* panel);
    void AddRadioItems(ZVBoxUI* panel, const QString& groupPrefix, const QStringList& names, const QStringList& texts);
    void SetUIStatus_Default(const sMuxFunc_Pellan& f);
    void SetUIStatus_Keyboard(const sMuxFunc_Pellan& f);
    void SetUIStatus_Mouse(const sMuxFunc_Pellan& f);
    void SetUIStatus_Multimedia(const sMuxFunc_Pellan& f);
    void SetUIStatus_App(sMuxFunc_Pellan& f, const QString& app);
    void UpdateData_Default(sMuxFunc_Pellan& g) const;
    void UpdateData_Mouse(sMuxFunc_Pellan& g) const;
    void UpdateData_Multimedia(sMuxFunc_Pellan& g) const;
    void UpdateData_App(sMuxFunc_Pellan& g, const QString& app) const;
    // Index of the first selected of those items; -1 when none is.
    template <size_t N>
    int FirstSelected(const QString (&names)[N]) const;
    bool IsSelected(const QString& name) const;
    void Select(const QString& name);

    const QWidget* m_pEditor;
    ZDialControls& m_Controls;
    ZDialKeyInput& m_KeyInput;
};
