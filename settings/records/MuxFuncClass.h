// The five function classes of a dial-like control's function group, and the
// key combination one of them sends.
#pragma once

#include <QString>
#include <QStringList>
#include <json/json.h>
#include <cstdint>
#include <vector>

struct sKeyCode {
    uint32_t ModifyKey = 0;
    std::vector<uint8_t> Keys;

    Json::Value ToJson() const;
    // Empties the combination first; false when "ModifyKey" is missing.
    bool InitWithJson(const Json::Value& json);
    QString GetKeyText() const;
    bool IsEmpty() const { return ModifyKey == 0 && Keys.empty(); }
};

struct sMuxFuncClass_Default {
    int32_t CurFuncIndex = 0; // 0 canvas zoom, 1 canvas rotation, 2 brush size, 3 scroll
    static constexpr int32_t MuxFuncClass = 1;

    Json::Value ToJson() const;
    bool InitWithJson(const Json::Value& json);
    QString GetText() const;
};

struct sMuxFuncClass_Custom {
    sKeyCode KeyL;
    sKeyCode KeyR;
    static constexpr int32_t MuxFuncClass = 2;

    Json::Value ToJson() const;
    bool InitWithJson(const Json::Value& json);
    QString GetText_L() const;
    QString GetText_R() const;
    QString GetText_LR() const;
};

struct sMuxFuncClass_Mouse {
    uint16_t ModifyKeyForMouse = 1;
    static constexpr int32_t MuxFuncClass = 3;

    Json::Value ToJson() const;
    bool InitWithJson(const Json::Value& json);
    QString GetText() const;
};

struct sMuxFuncClass_Multimedia {
    int32_t CurFuncIndex = 0; // 0 track, 1 volume, 2 frame
    static constexpr int32_t MuxFuncClass = 4;

    Json::Value ToJson() const;
    bool InitWithJson(const Json::Value& json);
    QString GetText() const;
};

struct sMuxFuncClass_AppQuickFuncs {
    explicit sMuxFuncClass_AppQuickFuncs(const QString& appName = QString());

    // Built-in quick functions of an application (exact name), as source texts.
    static QStringList QuickFuncsOf(const QString& appName);

    Json::Value ToJson() const;
    bool InitWithJson(const Json::Value& json);
    // The translated selected function; with `bare` false followed by "(AppName)".
    QString GetText(bool bare);
    QString GetAppName() const { return AppName; }
    int GetCurFuncIndex() const { return CurFuncIndex; }
    QString GetCurFuncName();
    int SetCurFuncIndex(int index);
    QStringList GetQuickFuncs() const { return QuickFuncs; }

    QString AppName;
    QStringList QuickFuncs;
    int32_t CurFuncIndex = 0;
    static constexpr int32_t MuxFuncClass = 5;

private:
    void ClampIndex();
};
