// The dial-like control being edited in the dial editor: its index, the
// caller that asked and the copy of its record that the editor changes and
// hands back; which header stands for which function class, and the texts
// that depend on the kind of control.
#pragma once

#include "settings/records/sUIMKeyInfo.h"

#include <QString>
#include <utility>
#include <vector>

class ZDialFuncEdit {
public:
    // Header of each function class, in the order the commit tests them.
    struct ClassHeader {
        const char* header;
        int cls;
        const char* app;  // the application of a quick-function class
    };
    static const std::vector<ClassHeader>& Headers();
    // The header that opens for a group: that of its class, of its
    // application for quick functions, the no-function header for an unknown
    // class; empty for an application no panel shows.
    static QString HeaderOf(const sMuxFunc_Pellan& group);
    // The class (and application) of the selected header into the group;
    // with none selected the group keeps its application's quick functions.
    static void ApplyHeader(const QString& header, sMuxFunc_Pellan& group);
    // The editor's title and the captions of the two directions.
    static QString TitleOf(uint32_t type);
    static std::pair<QString, QString> DirectionTexts(uint32_t type);

    void Load(int index, const sUIMKeyInfo& info, const QString& callerTag);
    void Get(int& index, sUIMKeyInfo& info, QString& callerTag) const;
    sUIMKeyInfo& Record() { return m_KeyInfo; }
    const sUIMKeyInfo& Record() const { return m_KeyInfo; }
    // A closed editor hands nothing back to a later, stray commit.
    void ForgetCaller() { m_strCallerTag.clear(); }

    // The current group; null when the record has none at its index.
    sMuxFunc_Pellan* Group() { return m_KeyInfo.GetMuxFunc(m_KeyInfo.CurGroupIndex); }
    // The current group, created when missing.
    sMuxFunc_Pellan* GroupOrNew();
    // The custom keys of a direction in the current group, null when the
    // record has no current group.
    sKeyCode* Keys(bool clockwise);

private:
    int m_nKeyIndex = 0;
    sUIMKeyInfo m_KeyInfo;
    QString m_strCallerTag;
};
