/*
 * Fetches the pictures from the skin manager on each call, so a caller that paints often should
 * keep the result, as CheckBoxHeaderView does.
 */
#include "CheckBoxPictures.h"

#include <SkinMgr.h>
#include <YqLogic.h>

#include <QSize>

namespace CheckBoxPictures {

QPixmap checked()
{
    return yqSkinMgr()->getPixmap(QStringLiteral("Panelcraft"), QStringLiteral("checkbox-checked-nor.png"), QSize(), -1,
                                  -1);
}

QPixmap unchecked()
{
    return yqSkinMgr()->getPixmap(QStringLiteral("Panelcraft"), QStringLiteral("checkbox-nor.png"), QSize(), -1, -1);
}

} // namespace CheckBoxPictures
