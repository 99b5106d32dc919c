// The key being edited in the key-function editor: which key, for which
// caller, and the copy of its function that the editor changes and hands
// back. Which panel header stands for which function kind is kept here too.
#pragma once

#include "pages/keys/KeyChord.h"
#include "settings/records/sUIShortkeyInfo.h"

#include <QString>
#include <cstdint>
#include <vector>

class ZKeyFuncEdit {
public:
    struct Header {
        uint32_t func;
        const char* name;
    };
    // The header of each function kind, in the order a record's kind bits
    // are tested.
    static const std::vector<Header>& Headers();
    static const char* const kNoFunctionHeader;
    static const char* const kPluginHeader;
    // The header that opens for a record's kind: the first of its bits that
    // has one, else the no-function header.
    static const char* HeaderOf(uint32_t func);
    // The headers the accordion answers to: those of Headers(), the
    // no-function and the plugin header.
    static bool IsHeaderName(const QString& name);

    // Takes a key to edit. `headerBuilt` tells whether the editor has the
    // header of the record's kind: a kind without a panel (text, plugin, key
    // groups, dial switching) shows as no function but stays the key's
    // function until the user picks a header.
    void Load(const QString& keyName, int index, const sUIShortkeyInfo& record, const QString& callerTag,
              bool headerBuilt);
    void Get(QString& keyName, int& index, sUIShortkeyInfo& record, QString& callerTag) const;

    sUIShortkeyInfo& Record() { return m_KeyInfo; }
    const sUIShortkeyInfo& Record() const { return m_KeyInfo; }
    const QString& KeyName() const { return m_strKeyName; }
    const QString& CallerTag() const { return m_strCallerTag; }
    bool KeepsLoadedFunc() const { return m_bKeepLoadedFunc; }
    // The user picked a header: the panels decide the kind from now on.
    void HeaderPicked() { m_bKeepLoadedFunc = false; }
    // A closed editor hands nothing back to a later, stray commit.
    void ForgetCaller() { m_strCallerTag.clear(); }

    // Adds a captured key to the combination; false when it is full.
    bool AddKey(const KeyChord::Press& press);
    // The combination becomes the one key with its modifiers.
    void SetHotKey(const KeyChord::Press& press);
    void ClearKeys();

private:
    QString m_strKeyName;
    int m_nIndex = 0;
    sUIShortkeyInfo m_KeyInfo;
    QString m_strCallerTag;
    bool m_bKeepLoadedFunc = false;
};
