// The accordion of the dial editor's function-class panels: one open at a
// time. A header names its panel and body in its JSON ("Pannel", "Body").
// The user's choice grows the panel from its header's height while the open
// one shrinks to it, over 300 ms on a timer with the editor disabled, so
// that hiding or deleting the editor meanwhile leaves the panels at their
// final heights; the list then scrolls to the panel.
#pragma once

#include "pages/keys/ZHeightTween.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class ZControlUI;
class ZOptionUI;
class ZVBoxUI;
class QWidget;

class ZDialFuncAccordion : public QObject {
public:
    // `editor` is disabled while the panels move; `headerGroup` holds the headers.
    ZDialFuncAccordion(QWidget* editor, QString headerGroup);

    void SetBody(ZVBoxUI* body) { m_pBody = body; }
    // Opens the header's panel and closes the others; scrolls to it always
    // or when it lies above the visible part.
    void ExpandOptPanel(ZOptionUI* header, bool scrollAlways, bool animate);
    // No header selected and every panel closed.
    void CloseAll();
    bool IsAnimating() const { return m_Tween.IsRunning(); }
    // Puts the panels at their final heights and ends the expansion, whether
    // the animation ran out, was overtaken by another one or the editor goes away.
    void FinishAnimation();

private:
    // The panel headers of this editor. The group is named after the
    // editor's address, so it may still list headers of a removed editor at
    // that address that wait for their deletion.
    std::vector<ZOptionUI*> Headers() const;
    ZVBoxUI* Part(const ZOptionUI* header, const char* part) const;
    void ExpandAB(ZControlUI* a, int a0, int a1, ZControlUI* b, int b0, int b1, int ms);
    void OnAnimStep();

    QWidget* m_pEditor;
    const QString m_strHeaderGroup;
    ZVBoxUI* m_pBody = nullptr;
    struct Anim {
        QPointer<ZVBoxUI> panel;   // the panel being opened
        QPointer<ZVBoxUI> closing; // body of the panel being closed
        bool scrollAlways = false;
    } m_Anim;
    ZHeightTween m_Tween;
};
