/*
 * Hosts one exchangeable view inside a widget. SetViewType makes a view through a replaceable
 * factory, and SetView installs its layout as the root primitive, which painting, size hints and
 * hit tests then use. Window closing, shortcuts, batches, style changes and layout files are
 * passed on to the current view. FView may be null: the grid then paints a placeholder and refuses
 * to save or load layouts. Start-up code registers the grid and view classes by name.
 */
#include "KestDataGrid.h"

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <exception>
#include <utility>

#include "KestAssert.h"
#include "KestClassRegistry.h"
#include "KestDataLink.h"
#include "KestDragDrop.h"
#include "KestGeometry.h"
#include "KestGridAction.h"
#include "KestGridColumnBase.h"
#include "KestGridDropDownKeys.h"
#include "KestGridMetrics.h"
#include "KestGridPrimitiveAccess.h"
#include "KestGridThemeManager.h"
#include "KestGridTooltip.h"
#include "KestGridViewBase.h"
#include "KestGridViewGraphic.h"
#include "KestGridViewOptions.h"
#include "KestPainter.h"
#include "KestQtInput.h"
#include "KestResources.h"
#include "KestRounding.h"
#include "KestStyleManager.h"
#include "KestTextRoutines.h"
#include "KestXmlDocument.h"

namespace {

const QString RootName = QStringLiteral("Vorlan:GridStorage");
const QString NamespaceAttribute = QStringLiteral("xmlns:Vorlan");
// Compared as exact text on loading, so "1" or "1.00" is refused just like a different version.
const QString LayoutVersion = QStringLiteral("1.0");
const QString PlaceholderText = QStringLiteral("The grid is not configured to show data.");
constexpr TAlphaColor PlaceholderTextColor = 0xFF808080;
constexpr TAlphaColor PlaceholderFrameColor = 0xFFA9A9A9;
constexpr int PlaceholderSpacing = 5;

// The factory lives inside the function so that it is constructed on first use. Start-up code in
// another source file can therefore install a factory without depending on the order in which
// static objects are initialised.
TKestCustomDataGrid::TViewFactory &ViewFactory()
{
    static TKestCustomDataGrid::TViewFactory Factory;
    return Factory;
}

// Clears the view's layout-loading flag however the load ends.
class TLayoutLoadingScope
{
public:
    // The view is held by reference and must outlive the scope, so it must not be replaced while a
    // layout loads.
    explicit TLayoutLoadingScope(TKestGridViewBase &View) : FView(View) { FView.SetLayoutLoading(true); }
    ~TLayoutLoadingScope() { FView.SetLayoutLoading(false); }
    TLayoutLoadingScope(const TLayoutLoadingScope &) = delete;
    TLayoutLoadingScope &operator=(const TLayoutLoadingScope &) = delete;

private:
    TKestGridViewBase &FView;
};

} // namespace

// Written into saved layouts as an attribute value; LoadLayoutFromStream checks the root name and
// version, not this text.
const QString TKestCustomDataGrid::LayoutNamespace = QStringLiteral("urn:vorlan:grid-storage");
// The deepest element of a layout, a column's view data, lies four levels down; a column
// takes a few hundred bytes, so the size allows tens of thousands of columns. A layout
// element carries at most a handful of attributes and a column at most four elements, so
// the bounds leave room for 8,192 columns while any file within them reads in a moment.
const TXmlLimits TKestCustomDataGrid::LayoutLimits{16 * 1024 * 1024, 16, 32768, 16, 1024 * 1024};

// ---------------------------------------------------------------------------------
// Life cycle and views

TKestCustomDataGrid::TKestCustomDataGrid(QWidget *AOwner) : TKestGraphicControl(AOwner)
{
    // StyleChanged uses the theme manager without a null check, so it is made here and kept until
    // after the view is gone.
    FThemeManager = std::make_unique<TKestGridThemeManager>(*this);
    FMetrics = std::make_unique<TKEstGridMetrics>(*this);
    FTooltip = std::make_unique<TKestGridTooltip>(this);
    FDropDownKeys = std::make_unique<TKestGridDropDownKeys>(this);
}

TKestCustomDataGrid::~TKestCustomDataGrid()
{
    // The window can outlive the grid, so the filter is taken off before the grid's members go.
    if (FWatchedWindow)
        FWatchedWindow->removeEventFilter(this);
    FDropDownKeys.reset();
    // The view is destroyed while the tooltip, theme manager and metrics still exist, so its
    // teardown can still reach them through the grid. Keep these resets after this call.
    SetView(nullptr);
    FTooltip.reset();
    FThemeManager.reset();
    FMetrics.reset();
}

TKestCustomDataGrid::TViewFactory TKestCustomDataGrid::SetViewFactory(TViewFactory Factory)
{
    // Hands back the previous factory so that a caller can restore it later. Views that already
    // exist are unaffected.
    return std::exchange(ViewFactory(), std::move(Factory));
}

void TKestCustomDataGrid::SetViewType(TKestGridViewType ViewType)
{
    if (ViewType == FViewType)
        return;
    // The new view is made while the old one stands: when making it fails, the grid
    // keeps its type and view.
    std::unique_ptr<TKestGridViewBase> View = CreateView(ViewType);
    // Nothing in the grid has changed up to here, so an exception from CreateView leaves the old
    // state whole. The root primitive is fitted after SetView because SetView replaces it.
    FViewType = ViewType;
    SetView(std::move(View));
    FitRootPrimitive();
}

std::unique_ptr<TKestGridViewBase> TKestCustomDataGrid::CreateView(TKestGridViewType ViewType)
{
    const TViewFactory &Factory = ViewFactory();
    // Null is a valid answer, not an error: SetViewType passes it on to SetView, which leaves the
    // grid without a view and showing the placeholder.
    if (ViewType == UndefinedView || !Factory)
        return nullptr;
    std::unique_ptr<TKestGridViewBase> View = Factory(*this, ViewType);
    if (!View)
        return nullptr;
    // A view whose graphics fail half-way is taken down through DestroyView, as SetView does with
    // a finished one, and the exception goes on to the caller of SetViewType.
    try {
        View->CreateViewGraphics();
    } catch (...) {
        TKestGridViewBase::DestroyView(View);
        throw;
    }
    return View;
}

void TKestCustomDataGrid::SetView(std::unique_ptr<TKestGridViewBase> View)
{
    // A drag of the old view points at its columns and graphics: it ends first.
    FreeDragDropObject();
    if (FView) {
        // The view is about to be destroyed in the middle of a batch. Forgetting it here keeps
        // EndUpdate from calling a dead object; the batch count itself stays, so the caller's
        // EndUpdate still balances.
        if (FUpdatingView == FView.get())
            FUpdatingView = nullptr;
        TKestGridViewBase::DestroyView(FView);
    }
    FView = std::move(View);
    if (FView) {
        KEST_ASSERT(FView->GetOptions() != nullptr); // a view comes with its graphics (CreateViewGraphics)
        // The view gives up its layout to the control, which from now on paints it and searches it
        // for hits.
        SetRootPrimitive(FView->ReleaseLayout());
        FView->GetOptions()->SetScrollBars(ScrollAuto);
    } else {
        // With no root primitive paintEvent falls back to the placeholder.
        SetRootPrimitive(nullptr);
    }
    update();
}

// ---------------------------------------------------------------------------------
// Keys

void TKestCustomDataGrid::WatchWindow()
{
    QWidget *Window = window();
    // Called on each show and parent change, mostly with the same window; returning here avoids
    // needless removal and reinstallation of the filter. Otherwise the old window is released
    // before the new one is watched, so one window at a time has the filter.
    if (Window == FWatchedWindow)
        return;
    if (FWatchedWindow)
        FWatchedWindow->removeEventFilter(this);
    FWatchedWindow = Window;
    if (Window)
        Window->installEventFilter(this);
}

bool TKestCustomDataGrid::eventFilter(QObject *Watched, QEvent *Event)
{
    // Before the window's own handler: a form that stores the grid's edits itself on
    // closing finds them stored, or the close refused with the reason shown.
    if (Event->type() == QEvent::Close && Watched == FWatchedWindow && FView && !FView->StoreOpenEdits()) {
        // Ignoring the event tells Qt to keep the window open, and returning true keeps it from
        // the window's own close handler. Both are needed to refuse the close.
        Event->ignore();
        return true;
    }
    return TKestGraphicControl::eventFilter(Watched, Event);
}

bool TKestCustomDataGrid::event(QEvent *Event)
{
    // ParentChange reaches the widget whose own parent changed. When an ancestor is moved to
    // another window instead, the grid learns of it from the Show that follows.
    if (Event->type() == QEvent::ParentChange || Event->type() == QEvent::Show)
        WatchWindow();
    // Sent to the focused widget and on to its parents; an in-place editor that wants the
    // key (a line edit's Ctrl+A) has accepted it before it comes here.
    if (Event->type() == QEvent::ShortcutOverride && FView) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        if (FView->IsViewKey(VirtualKeyOf(*Key), ShiftStateOf(Key->modifiers())) || IsOpenEditorKey(*Key)) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press
            // instead of triggering a matching shortcut elsewhere in the window. The view test
            // comes first; the editor test covers a delete key during editing.
            Event->accept();
            return true;
        }
    }
    return TKestGraphicControl::event(Event);
}

// Delete never removes the record under an open editor: it goes to the editor's control.
bool TKestCustomDataGrid::IsOpenEditorKey(const QKeyEvent &Key) const
{
    // FView is used unchecked here: event calls this after testing that there is a view.
    if (!FView->IsEditing())
        return false;
    const TKestAction *Remove = TKestGridViewBase::FindActionByID(FView->GetActionList(), DeleteRowAction);
    // The key is compared with the shortcuts of the delete action itself, modifiers included, so
    // changed shortcuts are followed without a second list here.
    return Remove && Remove->shortcuts().contains(QKeySequence(Key.keyCombination()));
}

// ---------------------------------------------------------------------------------
// Painting, size and batching

void TKestCustomDataGrid::paintEvent(QPaintEvent *Event)
{
    // The base class paints the root primitive; the rest of this method handles a grid without
    // one.
    if (RootGP()) {
        TKestGraphicControl::paintEvent(Event);
        return;
    }
    // An exception must not escape into Qt's event loop, so it is logged and the painting is given
    // up. The painter is local to PaintPlaceholder and is closed while the exception unwinds.
    try {
        PaintPlaceholder();
    } catch (const std::exception &E) {
        qCritical("TKestCustomDataGrid::paintEvent: %s", E.what());
    }
}

void TKestCustomDataGrid::PaintPlaceholder()
{
    QPainter Canvas(this);
    TKestPainter Painter(Canvas, 1.0);
    Painter.SetFont(Font());
    const QImage Logo = LoadBitmapResource(QStringLiteral("vorlanlogo32x32_png"));
    TSize Content = Painter.BoundedText(PlaceholderText, false, nullptr);
    // The logo and the gap join the text width so that the pair is centred as one block: a text
    // 200 wide beside a logo 32 wide gives 200 + 32 + 5 = 237.
    Content.cx += Logo.width() + PlaceholderSpacing;
    const TRect Local = ScaleRect(TRectF(0, 0, float(width()), float(height())), Painter.GetScaleFactor());
    const TRect ContentRect = AlignSizeInRect(taCenter, taVerticalCenter, Content, Local);
    Painter.SetTextColor(PlaceholderTextColor);
    Painter.SetPenThickness(1);
    DrawIconAndText(Painter, ContentRect, Logo.isNull() ? nullptr : &Logo, PlaceholderText, taCenter, taVerticalCenter,
                    TKestTextElideMode::ElideRight, TKestIconApperance::IconAlignLeft, TOrientation::Horizontal,
                    PlaceholderSpacing);
    // Drawn last, so the frame lies over the text and logo if the control is too small for them.
    Painter.DrawRect(Local, PlaceholderFrameColor);
}

TSize TKestCustomDataGrid::GetDefaultSize() const
{
    // A fixed size for a grid that has no content to measure.
    if (!FView || !RootGP())
        return TSize(300, 200);
    const TSize Hint = RootGP()->SizeHint();
    // The primitive measures in scaled units while Qt expects unscaled ones. At a scale of 2 a
    // hint of 601 becomes 300.5, which rounds half to even and gives 300; 603 becomes 301.5 and
    // gives 302.
    const TPointF Unscaled = UnscalePoint(TPoint(Hint.cx, Hint.cy), GetControlScale());
    return TSize(RoundHalfEven(Unscaled.X), RoundHalfEven(Unscaled.Y));
}

QSize TKestCustomDataGrid::sizeHint() const
{
    const TSize Size = GetDefaultSize();
    return QSize(Size.cx, Size.cy);
}

void TKestCustomDataGrid::BeginUpdate()
{
    // Batches nest: the outermost call alone begins the view's update and stops painting, inner
    // calls just count.
    if (FUpdateCount++ > 0)
        return;
    // Remembered separately from FView because the view may be replaced before the batch ends.
    FUpdatingView = FView.get();
    if (FUpdatingView)
        FUpdatingView->BeginUpdate();
    setUpdatesEnabled(false);
}

void TKestCustomDataGrid::EndUpdate()
{
    // Each EndUpdate needs an earlier BeginUpdate; the count may never fall below zero.
    KEST_ASSERT(FUpdateCount > 0);
    if (--FUpdateCount > 0)
        return;
    // A view replaced inside the batch was never begun; only the one begun ends.
    if (TKestGridViewBase *View = std::exchange(FUpdatingView, nullptr))
        View->EndUpdate();
    // Painting resumes after the view has ended its update, so the widget is not repainted from a
    // half-updated view.
    setUpdatesEnabled(true);
}

bool TKestCustomDataGrid::IsPaintLocked() const
{
    return FView && FView->IsDataUpdating();
}

std::unique_ptr<TKestDragDropObject> TKestCustomDataGrid::CreateNativeDragObject(const TPoint &Point)
{
    // With a view its answer is final, even when it is null; the base class is asked only when
    // there is no view.
    if (FView)
        return FView->CreateNativeDragDropObject(Point);
    return TKestGraphicControl::CreateNativeDragObject(Point);
}

// ---------------------------------------------------------------------------------
// Style

void TKestCustomDataGrid::StyleChanged()
{
    TKestGraphicControl::StyleChanged();
    const auto Apply = [this] {
        // The palette is loaded first because ApplyStyleToOptions later hands the same palette to
        // the cells. A grid without a view still takes the palette and stops after that.
        FThemeManager->LoadPalette(this);
        SetPalette(FThemeManager->GetPalette());
        if (!FView)
            return;
        FView->GetOptions()->ClearGroupPalette();
        ApplyStyleToOptions();
    };
    // The palette, the shade colour and the options change one after another: the view
    // lays out once, after all of them.
    if (FView)
        InViewUpdate(*FView, Apply);
    else
        Apply();
}

// The scene style's grid elements become option values; without a style nothing
// (not even the cell palette) changes.
void TKestCustomDataGrid::ApplyStyleToOptions()
{
    const TStyleBookPtr Style = SceneStyle(this);
    if (!Style)
        return;
    // Needs a view: StyleChanged returns before this call when there is none.
    TKestGridViewOptions &Options = *FView->GetOptions();
    const TStyleElement *GroupText = Style->FindStyleResource(QStringLiteral("calendarlabelstyle.text"));
    // An element of another class is treated like a missing one, and the option keeps its value.
    // The font is optional within the element, whereas its text colour is taken in any case.
    if (GroupText && GroupText->Class == TStyleElementClass::Text) {
        if (GroupText->Font)
            Options.SetGroupsHeaderTextFont(*GroupText->Font);
        Options.SetGroupsHeaderTextColor(GroupText->FontColor);
    }
    const TStyleElement *HeaderText = Style->FindStyleResource(QStringLiteral("headeritemstyle.text"));
    if (HeaderText && HeaderText->Class == TStyleElementClass::Text && HeaderText->Font)
        Options.SetColumnFont(*HeaderText->Font);
    if (const TStyleElement *Grid = Style->FindStyleResource(QStringLiteral("gridstyle"))) {
        const TStyleElement *LineFill = Grid->FindDescendant(QStringLiteral("linefill"));
        if (LineFill && LineFill->Class == TStyleElementClass::BrushObject)
            Options.SetGridLineBrush(LineFill->Fill);
        const TStyleElement *Background = Grid->FindDescendant(QStringLiteral("background"));
        if (Background && Background->Class == TStyleElementClass::Rectangle) {
            // The left padding of the background rectangle stands for the border width on all
            // sides. It is rounded half to even, so 1.5 and 2.5 both give 2.
            Options.SetBorderWidth(RoundHalfEven(Background->Padding.left()));
            Options.SetBorderColor(Background->Stroke.Color);
        } else {
            // A grid style without a rectangular background means no border, so a width left by
            // the former style is cleared. Without a grid style at all the border stays as it was.
            Options.SetBorderWidth(0);
        }
    }
    Options.SetCellPalette(FThemeManager->GetPalette());
}

// ---------------------------------------------------------------------------------
// Hit test and tooltip

TKestGridHitInfo TKestCustomDataGrid::GetHitInfo(const TPoint &Pos) const
{
    // Pos is unscaled and primitives lie in scaled coordinates: at a scale of 1.5 the point (10,
    // 20) is looked up at (15, 30). This is the reverse of the conversion in GetDefaultSize.
    TKestGraphicPrimitive *Primitive =
        PrimitiveAtPoint(ScalePoint(TPointF(float(Pos.X), float(Pos.Y)), GetControlScale()));
    if (!Primitive)
        return TKestGridHitInfo(TKestGridHitInfo::hitUnknown, FView.get(), nullptr, -1);
    // The primitive's ID doubles as the hit kind. It may be a number outside the enumeration,
    // which the default branch checks before passing it on.
    const auto Info = TKestGridHitInfo::TInfo(Primitive->GetID());
    // Primitives offer their column and row through optional interfaces; a null result means that
    // this one has none, and the cases below choose their own fallback.
    const auto *ColumnAccess = dynamic_cast<const TKestGridColumnAccess *>(Primitive);
    const auto *RowAccess = dynamic_cast<const TKestGridRowAccess *>(Primitive);
    const TKestGridColumnBase *Column = ColumnAccess ? ColumnAccess->GetColumn() : nullptr;
    switch (Info) {
    case TKestGridHitInfo::hitColumn:
    case TKestGridHitInfo::hitColumnFilterButton:
    case TKestGridHitInfo::hitBand:
        // Headers belong to no row. Without a column the index falls back to 0 here, whereas the
        // summary cells below answer -1.
        return TKestGridHitInfo(Info, FView.get(), nullptr, Column ? Column->GetIndex() : 0);
    case TKestGridHitInfo::hitCell:
    case TKestGridHitInfo::hitCellButton:
        if (!RowAccess)
            return TKestGridHitInfo(Info, FView.get(), nullptr, -1);
        // Cells take their column index from the row interface, not from the column interface used
        // for headers and summaries.
        return TKestGridHitInfo(Info, FView.get(), RowAccess->GetGridRow(), RowAccess->GetCellColumnIndex());
    case TKestGridHitInfo::hitGroupSummaryCell:
        return TKestGridHitInfo(Info, FView.get(), RowAccess ? RowAccess->GetGridRow() : nullptr,
                                Column ? Column->GetIndex() : -1);
    case TKestGridHitInfo::hitFooterSummaryCell:
        return TKestGridHitInfo(Info, FView.get(), nullptr, Column ? Column->GetIndex() : -1);
    case TKestGridHitInfo::hitGroupRow:
        return TKestGridHitInfo(Info, FView.get(), RowAccess ? RowAccess->GetGridRow() : nullptr, -1);
    default:
        // The raw ID is tested against the first and last hit kinds; anything outside is reported
        // as unknown, and a kind inside the range passes through with neither row nor column.
        if (Primitive->GetID() < TKestGridHitInfo::hitUnknown || Primitive->GetID() > TKestGridHitInfo::hitGroupBranchButton)
            return TKestGridHitInfo(TKestGridHitInfo::hitUnknown, FView.get(), nullptr, -1);
        return TKestGridHitInfo(Info, FView.get(), nullptr, -1);
    }
}

void TKestCustomDataGrid::ShowTooltip(const TPoint &Pos, const QString &Text)
{
    FTooltip->ShowTip(Pos, Text);
}

// ---------------------------------------------------------------------------------
// Layout files

bool TKestCustomDataGrid::SaveLayoutToStream(QIODevice &Stream)
{
    if (!FView)
        return false;
    // The document is built in memory first, so a view that fails to save leaves the stream
    // untouched.
    TXmlDocument Document;
    TXmlNode Root = Document.CreateDocumentElement(RootName);
    Root.SetAttribute(NamespaceAttribute, LayoutNamespace);
    Root.SetAttribute(QStringLiteral("Type"), QStringLiteral("layout"));
    Root.SetAttribute(QStringLiteral("Version"), LayoutVersion);
    // A layout the view could not write completely is not written at all.
    if (!FView->SaveLayout(Root))
        return false;
    return Document.SaveToStream(Stream);
}

bool TKestCustomDataGrid::LoadLayoutFromStream(QIODevice &Stream)
{
    // Keeps the reason and answers false, so that a refusal is a single return statement.
    const auto Refuse = [this](const QString &Reason) {
        FLayoutError = Reason;
        return false;
    };
    // Cleared at the start, so that after a successful load no reason from an earlier attempt
    // remains.
    FLayoutError.clear();
    if (!FView)
        return Refuse(QStringLiteral("The grid has no view to load a layout into."));
    // Set before parsing and cleared on every way out, refusals and exceptions included. While it
    // is set, bands do not hand a column's width up to their ancestors.
    TLayoutLoadingScope Loading(*FView);
    TXmlDocument Document;
    // The limits apply while the stream is parsed, so an oversized file is refused before the view
    // sees any of it.
    if (!Document.LoadFromStream(Stream, LayoutLimits))
        return Refuse(QStringLiteral("The layout file was refused: %1").arg(Document.GetErrorText()));
    // The root is compared by its qualified name, so a prefix needs no declaration.
    const TXmlNode Root = Document.DocumentElement();
    if (Root.NodeName() != RootName)
        return Refuse(QStringLiteral("The file is no grid layout: its root element is \"%1\".").arg(Root.NodeName()));
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the file's
    // version text is shown as it stands and not replaced.
    if (Root.Attribute(QStringLiteral("Version")) != LayoutVersion)
        return Refuse(QStringLiteral("The grid layout has version \"%1\"; this grid reads version \"%2\".")
                          .arg(Root.Attribute(QStringLiteral("Version")), LayoutVersion));
    if (FView->LoadLayout(Root))
        return true;
    // The view's own reason is preferred; the general sentence covers a view that gives none.
    const QString Refusal = FView->GetLayoutRefusal();
    return Refuse(Refusal.isEmpty() ? QStringLiteral("The view refused the layout.") : Refusal);
}

bool TKestCustomDataGrid::SaveLayoutToFile(const QString &FileName)
{
    // QSaveFile writes to a temporary file and puts it in place of the target on commit. Failures
    // while writing also show up there, so the result of commit is the answer.
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    // The old file is replaced only by a complete layout.
    if (!SaveLayoutToStream(File)) {
        File.cancelWriting();
        return false;
    }
    return File.commit();
}

bool TKestCustomDataGrid::LoadLayoutFromFile(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        // Set directly because LoadLayoutFromStream, which otherwise keeps the reason, is not
        // reached. The view and its present layout stay unchanged.
        FLayoutError = QStringLiteral("The layout file \"%1\" cannot be opened: %2").arg(FileName, File.errorString());
        return false;
    }
    return LoadLayoutFromStream(File);
}

// ---------------------------------------------------------------------------------
// Class registration

void KestDataGridInitialization()
{
    // The static initialiser runs once, so code that needs the classes early may call this
    // function as well as the start-up constant below.
    static const bool Registered = [] {
        const std::vector<std::pair<QString, TKestCustomDataGrid::TKestGridViewType>> ViewTypes = {
            {QStringLiteral("UndefinedView"), TKestCustomDataGrid::UndefinedView},
            {QStringLiteral("TableView"), TKestCustomDataGrid::TableView},
            {QStringLiteral("BandedTableView"), TKestCustomDataGrid::BandedTableView}};
        RegisterClass<TKestDataGrid>(QStringLiteral("TKestDataGrid"), [] { return std::make_unique<TKestDataGrid>(); })
            .Base<QWidget>(QStringLiteral("TControl"))
            .Enum<TKestCustomDataGrid::TKestGridViewType>(QStringLiteral("ViewType"), &TKestCustomDataGrid::SetViewType,
                                                         ViewTypes)
            .Object(QStringLiteral("View"), &TKestCustomDataGrid::GetRootView);
        // Registered although it cannot be created by name: the grid's View property leads to an
        // existing view, whose Options and DataSource are then set through this entry.
        RegisterClass<TKestGridViewBase>(QStringLiteral("TKestGridViewBase"), []() -> std::unique_ptr<TKestGridViewBase> {
            throw EPropertyError(QStringLiteral("TKestGridViewBase is abstract: set the grid's ViewType"));
        })
            .Object(QStringLiteral("Options"), &TKestGridViewBase::GetOptions)
            .Reference<TDataSource>(QStringLiteral("DataSource"), &TKestGridViewBase::SetDataSource);
        RegisterGridViewOptionsClass();
        return true;
    }();
    (void)Registered;
}

namespace {
// Registers the grid's classes at start-up, so form descriptions find them by name.
const bool GridClassesRegistered = (KestDataGridInitialization(), true);
} // namespace
