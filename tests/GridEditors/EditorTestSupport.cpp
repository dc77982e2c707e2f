/*
 * Connects real editors and repositories to a test grid, and paints editors into images that tests
 * can inspect. Bind ties a repository and a cell to a column, Open starts editing in the focused
 * cell, and UpdateCell feeds model values to the editor. The grid object owns the cells and
 * repositories, while the view holds plain pointers to them.
 */
#include "EditorTestSupport.h"

void TEditorCell::UpdateCell()
{
    if (!Dirty || !FEditor)
        return;
    Dirty = false;
    TKestGridModelDataBinding *Binding = FView.GetDataBinding(FColumn);
    const PKestGridRow Row = GetGridRow();
    if (!Binding || !Row)
        return;
    // Unsaved input wins: a refresh from the model must not overwrite what the user has typed.
    if (FEditor->IsEditMode() && FEditor->IsContextModified())
        return;
    Variant Value;
    // An editor in edit mode gets the value to edit, otherwise the one to display.
    Binding->GetValue(Row->GetModelRowIndex(), FEditor->IsEditMode() ? Binding->GetEditRole() : Binding->GetDisplayRole(),
                      Value);
    FEditor->UpdateContext(Value);
}

TEditorGrid::TEditorGrid(int Columns, int Rows) : FModel(Columns, NumberRows(Rows, Columns)), FGrid(&FModel)
{
    View().SetCellFocus(0, 0, {}, {});
}

TEditorGrid::~TEditorGrid()
{
    // Handlers may refer to locals of a test that has ended, so they go before HideEditor can
    // raise an event.
    View().OnEditorModify = nullptr;
    View().OnEditorValidate = nullptr;
    View().HideEditor();
    // The view's plain pointers are dropped before the objects behind them are destroyed.
    View().Engine().EditCells.clear();
    for (int Index = 0; Index < View().GetColumnCount(); ++Index)
        View().TestColumn(Index)->Repository = nullptr;
    FCells.clear(); // the editors go before their repositories
}

TEditorCell &TEditorGrid::Bind(int Column, std::unique_ptr<TKestGridEditorRepository> Repository)
{
    TGridTestColumn *ViewColumn = View().TestColumn(Column);
    Repository->Initialize(&View(), ViewColumn->GetDataBinding());
    ViewColumn->Repository = Repository.get();
    FRepositories[Column] = std::move(Repository);
    auto Cell = std::make_unique<TEditorCell>(FGrid.Grid(), View(), ViewColumn);
    View().Engine().EditCells[Column] = Cell.get();
    // Moving the unique_ptr does not move the cell, so this reference and the engine's pointer
    // stay valid.
    TEditorCell &Result = *Cell;
    FCells[Column] = std::move(Cell);
    return Result;
}

// Null when the view refuses to open the editor or is not editing afterwards.
TKestGridEditor *TEditorGrid::Open()
{
    if (!View().ShowEditor({eaActivateByKeyboardFocus}) || !View().IsEditing())
        return nullptr;
    return static_cast<TKestGridEditor *>(View().ActiveEditor());
}

TKestGridEditorStyleOption CellOption(const TRect &Rect)
{
    TKestGridEditorStyleOption Option;
    Option.Rect = Rect;
    // A fixed font and pixel size keep text widths independent of the desktop's settings.
    Option.Font = QFont(QStringLiteral("DejaVu Sans"));
    Option.Font.setPixelSize(12);
    Option.State = {TKestStyleStateFlag::State_Active, TKestStyleStateFlag::State_Enabled};
    return Option;
}

QImage PaintCell(TKestGridEditorAbstract &Editor, const TKestGridEditorStyleOption &Option, int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is returned.
        QPainter Canvas(&Image);
        TKestPainter Painter(Canvas, 1.0);
        Editor.PaintEvent(Painter, Option);
    }
    return Image;
}

QRect InkBounds(const QImage &Image)
{
    // Stays empty if all pixels are white; even faint antialiased pixels count as ink.
    QRect Bounds;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if ((Image.pixel(X, Y) & 0xFFFFFF) != 0xFFFFFF)
                Bounds |= QRect(X, Y, 1, 1);
    return Bounds;
}

bool HasColour(const QImage &Image, QRgb Colour)
{
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if ((Image.pixel(X, Y) & 0xFFFFFF) == (Colour & 0xFFFFFF))
                return true;
    return false;
}
