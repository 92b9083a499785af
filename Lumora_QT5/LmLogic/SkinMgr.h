// Icons, pixmaps (whole or one cell of a sprite sheet), animations and the
// style sheet of the earlier client, read from the library's resource file
// under ":/Resources/". Anything missing comes out empty.
#pragma once

#include "LmLogicGlobal.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

class QMovie;

class LMLOGIC_EXPORT SkinMgr : public QObject
{
    Q_OBJECT

public:
    explicit SkinMgr(QObject* parent = nullptr);
    ~SkinMgr() override;

    // Size and cell play no part for icons.
    QIcon getIcon(const QString& dir, const QString& file, const QSize& size, int col, int row);
    // The cell at (col, row) of size `size`; the whole image when either is -1.
    QPixmap getPixmap(const QString& dir, const QString& file, const QSize& size, int col, int row);
    // Replaces qss with the style sheet read as Latin-1; false, qss kept,
    // when it cannot be opened.
    bool getQss(QString& qss);
    // The caller owns the movie.
    QMovie* getMovie(const QString& dir, const QString& file);
};
