// The client's pictures and style sheet, grouped into skins beside the
// program: skin/client/config.ini names the skin ("normal/skin", default
// "default"), and skin/client/<skin>/ holds its pictures by sub-folder and
// its style sheet. The skin is chosen once, so an icon once read is kept:
// the tree models ask for theirs at every paint of every row.
#pragma once

#include <QHash>
#include <QIcon>
#include <QMovie>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

class SkinMgr : public QObject {
    Q_OBJECT
public:
    explicit SkinMgr(QObject* parent = nullptr);
    // The skin of the program folder given (a test's own folder).
    SkinMgr(const QString& programFolder, QObject* parent);

    // size, column and row are not used.
    QIcon getIcon(const QString& dir, const QString& file, const QSize& size, int column, int row);
    // The whole picture when column or row is -1, else the cell (column,
    // row) of a sprite sheet of size-sized cells.
    QPixmap getPixmap(const QString& dir, const QString& file, const QSize& size, int column, int row);
    // A new movie; the caller owns it.
    QMovie* getMovie(const QString& dir, const QString& file);
    // The style sheet read byte for byte as Latin-1; false (qss untouched)
    // when it cannot be opened.
    bool getQss(QString& qss);
    // The skin's folder: the program folder, "/skin/client/", the skin's
    // name and "/".
    QString skinFolderPath() const { return _imageDir; }

private:
    QString imagePath(const QString& dir, const QString& file) const;

    QString _qssDir;
    QString _imageDir;
    QHash<QString, QIcon> _icons; // by image path
    QHash<QString, QPixmap> _pixmaps; // whole pictures, by image path
};
