// Access to the settings tree as the store does it: looking a member up adds
// it as null when absent (a null node becomes an object), so it is written by
// the next save. Nodes of any other type cannot be entered: the access gives
// null instead of throwing, and reads of such values give their default.
#pragma once

#include <QString>
#include <json/json.h>
#include <initializer_list>
#include <string>

namespace EKTree {

// The member `key` of `node`, added as null when absent; null when `node` is
// null or neither an object nor null.
Json::Value* At(Json::Value* node, const std::string& key);
Json::Value* At(Json::Value* node, const char* key);
// At() along a path of members.
Json::Value* Path(Json::Value* node, std::initializer_list<std::string> keys);

// True when `node` is an object that has the member (nothing is added).
bool Has(const Json::Value* node, const std::string& key);

// Inserting reads; wrong-typed values and unreachable members give `absent`.
int Int(Json::Value* node, const char* key, int absent = 0);
unsigned UInt(Json::Value* node, const char* key, unsigned absent = 0);
double Double(Json::Value* node, const char* key, double absent = 0.0);
bool Bool(Json::Value* node, const char* key, bool absent = false);
QString String(Json::Value* node, const char* key);
// A copy of the member; null when unreachable.
Json::Value Copy(Json::Value* node, const std::string& key);

std::string Utf8(const QString& text);

} // namespace EKTree
