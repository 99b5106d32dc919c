/*
 * Looks up, reads and copies members of a JSON tree, with At() as the one way in for Path(), the
 * typed reads and Copy(). Even a read can therefore change the tree, so it needs the same locking
 * as a write; Has() is the lookup that leaves the tree as it was.
 */
#include "settings/store/EKTree.h"

#include "common/base/ZJsonRead.h"

namespace EKTree {

Json::Value* At(Json::Value* node, const std::string& key)
{
    if (!node || !(node->isObject() || node->isNull()))
        return nullptr;
    // Points into the tree itself, so it is valid only until that member is removed or its
    // parent's value replaced.
    return &(*node)[key];
}

Json::Value* At(Json::Value* node, const char* key)
{
    return At(node, std::string(key));
}

Json::Value* Path(Json::Value* node, std::initializer_list<std::string> keys)
{
    // A null from At() passes through the remaining keys. Members added on the way stay: {"a","b"}
    // on an empty object leaves {"a":{"b":null}}.
    for (const std::string& key : keys)
        node = At(node, key);
    return node;
}

bool Has(const Json::Value* node, const std::string& key)
{
    return node && node->isObject() && node->isMember(key);
}

int Int(Json::Value* node, const char* key, int absent)
{
    const Json::Value* v = At(node, key);
    // The default is returned, not stored: a missing key stays in the tree as null.
    return v ? ZJson::ToInt(*v, absent) : absent;
}

unsigned UInt(Json::Value* node, const char* key, unsigned absent)
{
    const Json::Value* v = At(node, key);
    return v ? ZJson::ToUInt(*v, absent) : absent;
}

double Double(Json::Value* node, const char* key, double absent)
{
    const Json::Value* v = At(node, key);
    return v ? ZJson::ToDouble(*v, absent) : absent;
}

bool Bool(Json::Value* node, const char* key, bool absent)
{
    const Json::Value* v = At(node, key);
    return v ? ZJson::ToBool(*v, absent) : absent;
}

QString String(Json::Value* node, const char* key)
{
    const Json::Value* v = At(node, key);
    return v ? ZJson::ToQString(*v) : QString();
}

Json::Value Copy(Json::Value* node, const std::string& key)
{
    const Json::Value* v = At(node, key);
    return v ? *v : Json::Value();
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace EKTree
