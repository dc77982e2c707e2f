#pragma once

// A grid model's display values as Qt item data: the Qt view of a comparison shows the
// same data as the grid beside it, read through the same model.

#include "KestGridModel.h"

#include <QAbstractTableModel>

#include <utility>

template <typename TModel>
class TQtModelAdapter : public QAbstractTableModel
{
public:
    template <typename... TArgs>
    explicit TQtModelAdapter(TArgs &&...Args) : FModel(std::forward<TArgs>(Args)...)
    {
    }

    int rowCount(const QModelIndex &Parent) const override { return Parent.isValid() ? 0 : FModel.GetRowCount({}); }
    int columnCount(const QModelIndex &Parent) const override { return Parent.isValid() ? 0 : FModel.GetColumnCount({}); }
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (Role != Qt::DisplayRole)
            return {};
        Variant Value;
        FModel.GetData(FModel.CreateIndex(Index.row(), Index.column(), {}), Value, DisplayRole);
        return Value.ToString();
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(Section, Orientation, Role);
        return FModel.GetHeaderData(Section, 0, DisplayRole).ToString();
    }

private:
    mutable TModel FModel; // read through its non-const interface
};

// The same over a grid model owned elsewhere (one a program or a data source keeps).
class TQtModelView : public QAbstractTableModel
{
public:
    explicit TQtModelView(TKestModelAbstract &Model) : FModel(&Model) {}

    int rowCount(const QModelIndex &Parent) const override { return Parent.isValid() ? 0 : FModel->GetRowCount({}); }
    int columnCount(const QModelIndex &Parent) const override
    {
        return Parent.isValid() ? 0 : FModel->GetColumnCount({});
    }
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (Role != Qt::DisplayRole)
            return {};
        Variant Value;
        FModel->GetData(FModel->CreateIndex(Index.row(), Index.column(), {}), Value, DisplayRole);
        return Value.ToString();
    }

private:
    TKestModelAbstract *FModel; // not owned
};
