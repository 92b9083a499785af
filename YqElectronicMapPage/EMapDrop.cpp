/*
 * Reads the mime data of a drop into a kind and, for a camera, its tree node. A tree node format
 * is tried first and settles the result even if it names no channel; the item type number is read
 * only without it. Refused data leaves the result at kind 0 and a null channel.
 */
#include "EMapDrop.h"

#include <TreeNodeDrag.h>

#include <sharedata/CClient.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QMimeData>

#include <climits>

namespace emap_page {

namespace {

constexpr int kCamera = 6;

} // namespace

QString EMapDrop::itemTypeMimeType()
{
    return QStringLiteral("int/itemType");
}

EMapDrop::Dropped EMapDrop::decode(const QMimeData* data, const QObject* dragSource,
                                   const std::vector<CTreeNodeInfo*>& roots)
{
    Dropped dropped;
    if (data == nullptr)
        return dropped;
    if (data->hasFormat(TreeNodeDrag::mimeType())) {
        CTreeNodeInfo* node = TreeNodeDrag::nodeFromDrop(data, dragSource, roots);
        if (node != nullptr && node->GetTreeNodeType() == TreeNodeType_Channel && node->GetChannelParam() != nullptr) {
            dropped.kind = kCamera;
            dropped.channel = node;
        }
        return dropped;
    }
    if (!data->hasFormat(itemTypeMimeType()))
        return dropped;
    int kind = 0;
    // The text "6" yields the camera kind with a null channel, so callers must test channel before
    // using it.
    if (wholeNumber(data->data(itemTypeMimeType()), &kind))
        dropped.kind = kind;
    return dropped;
}

std::vector<CTreeNodeInfo*> EMapDrop::deviceRoots()
{
    CClient* client = CClient::GetInstence();
    CTreeNodeInfo* root = client != nullptr ? client->GetDeviceTree() : nullptr;
    if (root == nullptr)
        return {};
    return {root};
}

// Accepts "+5" and "007", refuses "", "-", "12a" and spaces. value is written only on success.
bool EMapDrop::wholeNumber(const QByteArray& text, int* value)
{
    int at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        at = 1;
    }
    if (at == text.size())
        return false;
    long long number = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
        // Checked at each digit, so the long long cannot overflow however long the text is. One
        // above INT_MAX is let through because "-2147483648" needs it; without the minus sign the
        // range check below refuses it.
        if (number > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        number = -number;
    if (number < INT_MIN || number > INT_MAX)
        return false;
    *value = static_cast<int>(number);
    return true;
}

} // namespace emap_page
