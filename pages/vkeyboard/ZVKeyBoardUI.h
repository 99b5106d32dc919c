// In-page preview of one on-screen keyboard: a ring of arcs or rows of key
// buttons, each showing its function. A click opens the key-function editor
// for that key; what the editor hands back is stored, saved and announced.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "skin/ZContainerUI.h"

#include <QString>

class ZButton;
class ZOptionUI;
class ZRingArc;
class ZRingUI;
class ZVKeyboard;

class ZVKeyBoardUI : public ZContainerUI, public ICmdMsgHandler {
    Q_OBJECT
public:
    // Tag by which the editor's hand-back is recognised as ours.
    static const char* const kCallerTag;

    explicit ZVKeyBoardUI(QString guid);
    ~ZVKeyBoardUI() override;

    // Control name of key `index` (arc or button).
    static QString KeyName(int index);

    void Build();
    void Build_LayoutRing();
    void Build_LayoutRect();
    void Build_LayoutV();
    void Build_LayoutH();
    ZOptionUI* CreateEKeyUI(int index, QString text, int width, int height);
    ZOptionUI* FindEKeyUI(int index);
    void UpdateEKeySetting(bool done);
    void OnCmd(QString name, sCmdParam& param) override;

    QString m_strGUID;
    int m_nLayout = 0;
    ZRingUI* m_pRing = nullptr;
    // Key this preview opened the editor for; -1 when the editor is not ours.
    int m_nEditKey = -1;

public slots:
    void OnEKeyUIClicked(ZButton* button);
    void OnRingArcClicked(ZRingUI* ring, ZRingArc* arc);

private:
    // Rows of `perRow` keys in an inner box; keys past the last full row are left out.
    struct ListShape {
        const char* colour;
        int perRow;
        bool rect;  // rows centred with gaps of 10; otherwise spread between edges of 20
    };
    void BuildList(const ListShape& shape);
    ZVKeyboard* Keyboard() const;
    QString KeyText(int index) const;
    void OpenEditor(int index);
};
