#pragma once
// What a view of the chart learns of its changes: ChartTree calls these around every change of
// its structure, in the pairs a Qt item model needs (about to / done). GUI thread only.

namespace orvane::manager {

struct ChartNode;

class ChartObserver {
  public:
    virtual ~ChartObserver() = default;

    virtual void aboutToReset() = 0;
    virtual void resetDone() = 0;
    // `row` of `parent` is about to receive a node / lose its node.
    virtual void aboutToInsert(const ChartNode& parent, int row) = 0;
    virtual void insertDone() = 0;
    virtual void aboutToRemove(const ChartNode& parent, int row) = 0;
    virtual void removeDone() = 0;
    // The children of `parent` are about to be put in another order (none added or removed).
    virtual void aboutToReorder(const ChartNode& parent) = 0;
    virtual void reorderDone(const ChartNode& parent) = 0;
    // The text, picture or record of a node changed.
    virtual void changed(const ChartNode& node) = 0;
};

}  // namespace orvane::manager
