// The accordion of the key-function editor's panels: one panel open at a
// time. A header names its panel and body in its JSON ("Pannel", "Body").
// The user's choice grows the panel while the open one shrinks to its header
// over 300 ms, the editor disabled meanwhile; the list then scrolls to the
// panel.
#pragma once

#include "pages/keys/ZHeightTween.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ZControlUI;
class ZOptionUI;
class ZVBoxUI;
class QWidget;

class ZKeyFuncAccordion : public QObject {
public:
    // `editor` is disabled while the panels move; `headerGroup` holds the headers.
    ZKeyFuncAccordion(QWidget* editor, QString headerGroup);

    void SetBody(ZVBoxUI* body) { m_pBody = body; }
    // Opens the header's panel and closes the others; scrolls to it always
    // (bScroll) or when it lies above the visible part.
    void ExpandOptPanel(ZOptionUI* header, bool bScroll, bool bAnimate);
    void ExpandOptPanel(const QString& headerName);
    bool IsAnimating() const { return m_Tween.IsRunning(); }
    // Ends a running animation at its end heights and enables the editor.
    void EndAnimation();
    // Stops a running animation at its end heights only (the editor goes).
    void Stop() { m_Tween.Finish(); }

private:
    void ExpandAB(ZControlUI* a, int aFrom, int aTo, ZControlUI* b, int bFrom, int bTo, int ms);
    void ScrollToPanel(ZControlUI* panel, bool bScroll);

    QWidget* m_pEditor;
    const QString m_strHeaderGroup;
    ZVBoxUI* m_pBody = nullptr;
    struct Anim {
        QPointer<ZControlUI> scrollTo;
        bool scroll = false;
    } m_Anim;
    ZHeightTween m_Tween;
};
