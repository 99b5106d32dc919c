/*
 * Turns a JSON object of colour texts into unsigned numbers kept in static members. Both Init
 * forms replace the whole table first and then run InitMember, which reads each member through
 * GetColor. The members are copies, so a change made directly to the table reaches them only when
 * InitMember runs again.
 */
#include "common/res/ZColorCfg.h"

#include "common/sys/ZGlobal.h"
#include "common/text/ZStrCoding.h"

#include <QByteArray>
#include <cstdlib>

Json::Value ZColorCfg::m_vColorCfg;
unsigned int ZColorCfg::dwColor_Pellan = 0;
unsigned int ZColorCfg::dwColor_MainWindow_Bk = 0;
unsigned int ZColorCfg::dwColor_Text = 0;
unsigned int ZColorCfg::dwColor_TipText = 0;
unsigned int ZColorCfg::dwColor_SettingPageBK = 0;
unsigned int ZColorCfg::dwColor_ParagraphBK = 0;
unsigned int ZColorCfg::dwColor_HLine = 0;
unsigned int ZColorCfg::dwColor_SwitchOptBK = 0;
unsigned int ZColorCfg::dwColor_SwitchOptHotBK = 0;
unsigned int ZColorCfg::dwColor_Edit_BD = 0;
unsigned int ZColorCfg::dwColor_SliderBK = 0;
unsigned int ZColorCfg::dwColor_BtnBD = 0;
unsigned int ZColorCfg::dwColor_BtnHotBD = 0;
unsigned int ZColorCfg::dwColor_BtnBK = 0;
unsigned int ZColorCfg::dwColor_BtnHotBK = 0;

bool ZColorCfg::Init(Json::Value value)
{
    m_vColorCfg = value;
    InitMember();
    return true;
}

bool ZColorCfg::Init(QString path)
{
    QByteArray data;
    if (!ZGlobal::LoadResour(path, data))
        return false;
    Json::Value value;
    const bool ok = ZGlobal::JsonFromMemory(data, value, 1);
    // Text that was read but does not parse empties the table, so every member becomes 0 and no
    // colour of the former table stays behind.
    m_vColorCfg = ok ? value : Json::Value();
    InitMember();
    return ok;
}

void ZColorCfg::InitMember()
{
    dwColor_Pellan = GetColor("Color_Pellan");
    dwColor_MainWindow_Bk = GetColor("MainWindow_BkColor");
    dwColor_Text = GetColor("Text");
    dwColor_TipText = GetColor("TipText");
    dwColor_SettingPageBK = GetColor("SettingPageBK");
    dwColor_ParagraphBK = GetColor("ParagraphBK");
    dwColor_HLine = GetColor("HLine");
    dwColor_SwitchOptBK = GetColor("SwitchOptBK");
    dwColor_SwitchOptHotBK = GetColor("SwitchOptHotBK");
    dwColor_Edit_BD = GetColor("Edit_BD");
    dwColor_SliderBK = GetColor("SliderBK");
    dwColor_BtnBD = GetColor("Btn_BD");
    dwColor_BtnHotBD = GetColor("Btn_HotBD");
    dwColor_BtnBK = GetColor("Btn_BK");
    dwColor_BtnHotBK = GetColor("Btn_HotBK");
}

unsigned int ZColorCfg::GetColor(const QString& name)
{
    const Json::Value& table = m_vColorCfg;
    // JsonCpp allows a lookup by key only on an object or null, so an array or a plain value has
    // to be turned away here.
    if (!table.isObject())
        return 0;
    const Json::Value& v = table[ZStrCoding::QStringToUTF8(name)];
    // Texts and numbers only; anything else reads as a missing colour.
    if (!v.isString() && !v.isNumeric())
        return 0;
    const std::string text = v.asString();
    // Base 16 takes the digits with or without "0x": "0xFF102030" gives alpha FF, red 10, green
    // 20, blue 30. A JSON number goes through its decimal text, so 10 reads as hexadecimal 10,
    // which is 16.
    return static_cast<unsigned int>(std::strtoul(text.c_str(), nullptr, 16));
}
