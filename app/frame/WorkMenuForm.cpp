/*
 * Lays out the work menu: a scrollable white body with a left band picture, a body pattern, and
 * three rows of ten skinned tiles, with bold captions over the tiles that have pages. FormPaint
 * draws every tile in its normal look. The hover, leave and select handlers repaint a single tile
 * from its row's face strip and an icon strip. A click goes through WorkMenuClick, which maps the
 * tile's Tag to a page and asks the main form to open it. EnableWorkMenuItems sets cursors and
 * caption states per platform. Tiles and labels are found again by object name, so the names built
 * here must match those looked up later.
 */
#include "WorkMenuForm.h"

#include "MainForm.h"
#include "ORBVIEW.h"
#include "PageIndex.h"
#include "ProcessValues.h"
#include "SkinImage.h"
#include "SkinResources.h"
#include "WorkPageRegistry.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Tile columns, 150 apart: tile n sits at TileLeft[n % 5], so tile 7 starts at x 484.
constexpr int TileLeft[5] = {184, 334, 484, 634, 784};
constexpr int TileWidth = 144;
// A caption spans its tile's column (the tiles' pitch), centred on the tile,
// so that the widest caption in the bold face keeps every letter.
constexpr int LabelWidth = 150;
constexpr int TileHeight = 92;
// Width of one icon in an icon strip; icon i is read from x 44 * i.
constexpr int IconSize = 44;

// A row's tiles get Tags firstTag + n for n 0..9 and object names prefix + n; tops[0] places tiles
// 0-4 and tops[1] places tiles 5-9.
struct Row {
    const char* prefix;  // tile name without its number
    const char* label;   // label name without its number
    int firstTag;
    int tops[2];         // tiles 0-4, 5-9
    int labelTop;
    const char* face;
};
// The Tags run 3000-3009, 3010-3019 and 3020-3029, but PageOfTag maps only 3000-3004, 3010-3014
// and 3020-3021.
constexpr Row Rows[3] = {
    {"imgWorkMenuBas", "lblWorkMenuBasLabel", 3000, {8, 106}, 75, "BMP_BAS_OP"},
    {"imgWorkMenuAdv", "lblWorkMenuAdvLabel", 3010, {212, 310}, 278, "BMP_ADV_OP"},
    {"imgWorkMenuApp", "lblWorkMenuAppLabel", 3020, {417, 515}, 484, "BMP_APP_OP"},
};
// Indexed by tile number; only these tiles get a caption label. "&&" is turned into "&" by
// ShownCaptionOf.
const char* const BasicCaptions[5] = {"Settings", "Return to Home", "Point to Point", "Linear Interpolation",
                                      "Circular Interpolation"};
const char* const AdvancedCaptions[5] = {"Master && Slave", "Position Compare(CMP)", "Manual Pulsar(PA/PB)",
                                         "External Switch", "Listed Motion"};
const char* const AppCaptions[2] = {"Helical Interpolation", "Spline Interpolation"};

QPixmap skin(const char* name) { return LoadSkinPicture(QString::fromLatin1(name)); }

// A tile in look s (0 normal, 1 hover, 2 selected) with icon i of the strip.
void paintTile(SkinImage* tile, const QPixmap& face, const QPixmap& icons, int look, int icon) {
    // The icon is centred across the tile: on a 144-wide tile x0 = (144 - 44) / 2 = 50.
    const int w = tile->width(), h = tile->height();
    const int x0 = (w - IconSize) / 2;
    tile->drawWith([&](QPainter& p) {
        // The new look replaces the old one, also where the face is transparent.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(0, 0, w, h, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The face strip holds the looks side by side; look s is read from x s * w, one third of
        // the strip wide, and drawn over the whole tile. Hover (look 1) on a 144-wide tile reads
        // from x 144.
        OBVDrawImageFromHBITMAP(&face, &p, 0, 0, w, h, look * w, 0, 0, 0, face.width() / 3, face.height());
        // The icon goes 10 pixels below the tile top, unscaled at IconSize wide; icon 3 is read
        // from x 132 of the strip.
        OBVDrawImageFromHBITMAP(&icons, &p, x0, 10, x0 + IconSize, icons.height() + 10, IconSize * icon, 0, 2, 0,
                                IconSize, icons.height());
    });
}

} // namespace

TWorkMenuForm::TWorkMenuForm(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TWorkMenuForm"));
    resize(972, 649);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    // The body fills the sheet; scroll bars come only when the sheet is
    // smaller than the tiles and their captions take.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    body_ = new QWidget;
    // Minimum is 784 + 144 = 928 wide and 515 + 92 = 607 high: the far edges of the last tile
    // column and the last tile row.
    body_->setMinimumSize(TileLeft[4] + TileWidth, Rows[2].tops[1] + TileHeight);
    body_->resize(964, 615);
    body_->setAutoFillBackground(true);
    body_->setPalette(pal);
    // The body's resize events reach eventFilter, which stretches the two background pictures.
    body_->installEventFilter(this);
    scroll->setWidget(body_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The left band is 155 wide; the body picture starts where the band ends.
    imgWorkMenuLeft = new SkinImage(body_, QStringLiteral("imgWorkMenuLeft"), QRect(0, 0, 155, 615));
    imgWorkMenuBody = new SkinImage(body_, QStringLiteral("imgWorkMenuBody"), QRect(155, 0, 809, 615));

    QFont bold = font;
    bold.setBold(true);
    for (const Row& row : Rows) {
        for (int n = 0; n < 10; ++n) {
            const QRect r(TileLeft[n % 5], row.tops[n / 5], TileWidth, TileHeight);
            // For example, row Adv with n 3 gives the name "imgWorkMenuAdv3" and Tag 3013.
            auto* t = new SkinImage(body_, QString::fromLatin1(row.prefix) + QString::number(n), r, row.firstTag + n);
            t->onEnter = [this, t] { onWorkMenuHover(t); };
            t->onLeave = [this, t] { onWorkMenuLeave(t); };
            t->onRelease = [this, t] { onWorkMenuUp(t); };
            t->onClick = [this, t] { onWorkMenuSelect(t); };
            // Only tiles with a page show a hand: tiles 0-4 of the first two rows and tiles 0-1 of
            // the last. The rest keep the default cursor.
            const bool hand = row.firstTag != 3020 || n < 2;
            if (hand && n < 5)
                t->setCursor(Qt::PointingHandCursor);
        }
    }
    // Each label is LabelWidth wide and centred on its tile: x = TileLeft[n] - 3, so the first
    // label sits at 181.
    auto addLabel = [&](const Row& row, int n, const char* caption) {
        auto* l = new QLabel(ShownCaptionOf(caption), body_);
        l->setObjectName(QString::fromLatin1(row.label) + QString::number(n));
        l->setGeometry(TileLeft[n] - (LabelWidth - TileWidth) / 2, row.labelTop, LabelWidth, 25);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(bold);
        l->setCursor(Qt::PointingHandCursor);
        // The caption lies on its tile; a click on it is the tile's.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    };
    for (int n = 0; n < 5; ++n)
        addLabel(Rows[0], n, BasicCaptions[n]);
    for (int n = 0; n < 5; ++n)
        addLabel(Rows[1], n, AdvancedCaptions[n]);
    for (int n = 0; n < 2; ++n)
        addLabel(Rows[2], n, AppCaptions[n]);
}

// "Master && Slave" is shown as "Master & Slave".
QString TWorkMenuForm::ShownCaptionOf(const char* caption) {
    return QString::fromLatin1(caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Searches all descendants of the body. Tile and label names have different prefixes, so a name
// finds at most the intended kind.
SkinImage* TWorkMenuForm::tile(const QString& name) const { return body_->findChild<SkinImage*>(name); }

QLabel* TWorkMenuForm::label(const QString& name) const { return body_->findChild<QLabel*>(name); }

// The band keeps its own width. With a 964-wide body the body picture spans x 155 to 964, 809
// wide. Repainting is skipped while hidden, because showEvent paints anyway. The event is always
// passed on, never consumed.
bool TWorkMenuForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == body_ && e->type() == QEvent::Resize) {
        // The left band keeps its width and takes the body's height; the body
        // picture fills the rest.
        imgWorkMenuLeft->setGeometry(0, 0, imgWorkMenuLeft->width(), body_->height());
        imgWorkMenuBody->setGeometry(imgWorkMenuLeft->width(), 0, body_->width() - imgWorkMenuLeft->width(),
                                     body_->height());
        if (isVisible())
            FormPaint();
    }
    return QWidget::eventFilter(watched, e);
}

void TWorkMenuForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormPaint();
}

// Maps Tags to PageIndex 3..14: 3000→3, 3004→7, 3010→8, 3014→12, 3020→13, 3021→14. Every other Tag
// gives -1.
int TWorkMenuForm::PageOfTag(int tag) {
    if (tag >= 3000 && tag <= 3004)
        return tag - 2997;
    if (tag >= 3010 && tag <= 3014)
        return tag - 3002;
    if (tag >= 3020 && tag <= 3021)
        return tag - 3007;
    return -1;
}

// Reloads the skin pictures on each call. A missing tile is skipped rather than dereferenced.
void TWorkMenuForm::FormPaint() {
    const QPixmap left = skin("BMP_WORKMENU_LEFT");
    imgWorkMenuLeft->drawWith([&](QPainter& p) {
        // Source and destination are the same size, so the band is copied unscaled. The body
        // pattern below is scaled to the body picture.
        OBVDrawImageFromHBITMAP(&left, &p, 0, 0, left.width(), left.height(), 0, 0, 2, 0, left.width(),
                                left.height());
    });
    const QPixmap pattern = skin("BMP_WORKMENU_BODYPATTERN");
    imgWorkMenuBody->drawWith([&](QPainter& p) {
        OBVDrawImageFromHBITMAP(&pattern, &p, 0, 0, imgWorkMenuBody->width(), imgWorkMenuBody->height(), 0, 0, 2,
                                0, pattern.width(), pattern.height());
    });
    const QPixmap basicIcons = skin("BMP_TOOLBTNSBAS_NOR");
    const QPixmap advancedIcons = skin("BMP_TOOLBTNSADV_NOR");
    for (const Row& row : Rows) {
        const QPixmap face = skin(row.face);
        for (int n = 0; n < 10; ++n) {
            SkinImage* t = tile(QString::fromLatin1(row.prefix) + QString::number(n));
            if (!t)
                continue;
            const bool app = row.firstTag == 3020;
            // Tiles 5-9, and every tile of the last row, take icon 5. The last row draws from the
            // advanced strip.
            const int icon = app || n >= 5 ? 5 : n;
            paintTile(t, face, row.firstTag == 3000 ? basicIcons : advancedIcons, 0, icon);
        }
    }
}

// Only tiles with a page in the first two rows get the hover look, with the active icons. Tiles
// 5-9 of those rows are just repainted. Tiles of the last row are left as they are.
void TWorkMenuForm::onWorkMenuHover(SkinImage* t) {
    const int tag = t->tag();
    if (tag >= 3000 && tag <= 3004)
        paintTile(t, skin("BMP_BAS_OP"), skin("BMP_TOOLBTNSBAS_ACT"), 1, tag - 3000);
    else if (tag >= 3010 && tag <= 3014)
        paintTile(t, skin("BMP_ADV_OP"), skin("BMP_TOOLBTNSADV_ACT"), 1, tag - 3010);
    else if (tag < 3020)
        t->update();
}

// Returns a tile to look 0 with the normal icons, mirroring onWorkMenuHover.
void TWorkMenuForm::onWorkMenuLeave(SkinImage* t) {
    const int tag = t->tag();
    if (tag >= 3000 && tag <= 3004)
        paintTile(t, skin("BMP_BAS_OP"), skin("BMP_TOOLBTNSBAS_NOR"), 0, tag - 3000);
    else if (tag >= 3010 && tag <= 3014)
        paintTile(t, skin("BMP_ADV_OP"), skin("BMP_TOOLBTNSADV_NOR"), 0, tag - 3010);
    else if (tag < 3020)
        t->update();
}

// Paints the selected look first, then passes every tile, with or without a page, to
// WorkMenuClick, which filters them.
void TWorkMenuForm::onWorkMenuSelect(SkinImage* t) {
    const int tag = t->tag();
    if (tag >= 3000 && tag <= 3004)
        paintTile(t, skin("BMP_BAS_OP"), skin("BMP_TOOLBTNSBAS_ACT"), 2, tag - 3000);
    else if (tag >= 3010 && tag <= 3014)
        paintTile(t, skin("BMP_ADV_OP"), skin("BMP_TOOLBTNSADV_ACT"), 2, tag - 3010);
    WorkMenuClick(t);
}

// Nothing opens without at least one axis, for a Tag without a page, or for a page the bound
// platform does not offer. The spline page is also refused on the NWIO platform, and nothing opens
// when there is no main form.
void TWorkMenuForm::WorkMenuClick(SkinImage* t) {
    if (!t || AxisCount.load() < 1)
        return;
    const int page = PageOfTag(t->tag());
    if (page < 0)
        return;
    const int platform = DevicePlatform.load();
    if (!PlatformOffersPage(platform, page) || (platform == PlatformNwio && page == PageSpline))
        return;
    if (MainForm)
        MainForm->OpenWorkPage(page);
}

// Sets only cursors and caption states; clicks are still filtered in WorkMenuClick. An unknown
// platform returns and leaves the menu as it was. Captions 0 and 2 of the advanced row are never
// changed. The tiles and labels looked up here are the ones made in the constructor.
void TWorkMenuForm::EnableWorkMenuItems() {
    const int platform = DevicePlatform.load();
    auto cursor = [](bool hand) { return hand ? Qt::PointingHandCursor : Qt::ForbiddenCursor; };
    bool adv[5], app0, advLabels, app0Label;
    switch (platform) {
    case PlatformPci:
        for (bool& a : adv)
            a = true;
        app0 = advLabels = app0Label = true;
        break;
    case PlatformNwio:
        // NWIO offers advanced tiles 0 and 2 only, and not the first tile of the last row.
        adv[0] = true, adv[1] = false, adv[2] = true, adv[3] = false, adv[4] = false;
        app0 = advLabels = app0Label = false;
        break;
    case PlatformRtex:
    case PlatformMechatrolink:
        for (bool& a : adv)
            a = false;
        app0 = app0Label = true;
        advLabels = false;
        break;
    default:
        return;
    }
    for (int n = 0; n < 5; ++n)
        tile(QStringLiteral("imgWorkMenuAdv%1").arg(n))->setCursor(cursor(adv[n]));
    tile(QStringLiteral("imgWorkMenuApp0"))->setCursor(cursor(app0));
    for (int n : {1, 3, 4})
        label(QStringLiteral("lblWorkMenuAdvLabel%1").arg(n))->setEnabled(advLabels);
    label(QStringLiteral("lblWorkMenuAppLabel0"))->setEnabled(app0Label);
}

void RegisterWorkMenu() {
    // Must run before MakeWorkMenu, which otherwise returns null.
    PageRegistry().workMenu = [](QWidget* owner) { return std::make_unique<TWorkMenuForm>(owner); };
}
