// The controls of a toolkit, whatever shows them, and the rules that hold for them on every
// backend: the colours a new control starts with, which controls take input, and the order in
// which Tab moves the focus. A backend keeps its native part (a window handle, a recorded
// state) in a node type derived from ControlNode and leaves these rules to the tree.
#pragma once

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/colors.h"
#include "toolkit/toolkit.h"

namespace tk {

struct ControlNode {
  ControlId Id = kNoControl;
  ControlOptions Options;  // as created; a window's bounds move when it is centred
  Handlers On;
  Color Background = 0;
  Color TextColor = 0;
  Color ShadowColor = 0xFFFFFF;              // LinkStrip
  Color GradientTop = 0, GradientBottom = 0;  // GradientPanel
  bool Bold = false;
  bool Visible = true;  // as last set, whatever its parents show
  bool Enabled = true;
  bool Destroyed = false;
};

// Ids are handed out in creation order: id n is the n-th control created. Nodes keep their
// place in memory for the tree's lifetime, so a backend may hand out pointers to them.
template <class Node>
class ControlTree {
 public:
  // A new control starts with its parent's colours at this moment; one without a parent (a
  // window) with the system's button-face and window-text colours.
  Node& Add(const ControlOptions& options, Handlers handlers) {
    Node& node = nodes_.emplace_back();
    node.Id = static_cast<ControlId>(nodes_.size());
    node.Options = options;
    node.On = std::move(handlers);
    node.Bold = options.Bold;
    node.Visible = options.Visible;
    if (const Node* parent = Find(options.Parent)) {
      node.Background = parent->Background;
      node.TextColor = parent->TextColor;
    } else {
      node.Background = syscolor::ButtonFace;
      node.TextColor = syscolor::WindowText;
    }
    if (options.Kind == ControlKind::Window && mainWindow_ == kNoControl) mainWindow_ = node.Id;
    return node;
  }

  ControlId Count() const { return static_cast<ControlId>(nodes_.size()); }
  ControlId MainWindow() const { return mainWindow_; }  // the first window created
  // The nodes in creation order.
  auto begin() { return nodes_.begin(); }
  auto end() { return nodes_.end(); }
  auto begin() const { return nodes_.begin(); }
  auto end() const { return nodes_.end(); }

  // nullptr for an id the tree never handed out.
  Node* Find(ControlId id) {
    return const_cast<Node*>(std::as_const(*this).Find(id));
  }
  const Node* Find(ControlId id) const {
    if (id < 1 || id > Count()) return nullptr;
    return &nodes_[static_cast<std::size_t>(id) - 1];
  }
  Node& At(ControlId id) { return const_cast<Node&>(std::as_const(*this).At(id)); }
  const Node& At(ControlId id) const {
    if (const Node* node = Find(id)) return *node;
    throw std::out_of_range("no control with id " + std::to_string(id));
  }

  // The window a control lies in (a window is its own).
  ControlId RootOf(ControlId id) const {
    while (const Node* node = Find(id)) {
      if (node->Options.Parent == kNoControl) return id;
      id = node->Options.Parent;
    }
    return kNoControl;
  }

  // Input reaches a control only while it and all its parents are visible, enabled and not
  // destroyed: a disabled or hidden parent takes its children out with it.
  bool TakesInput(ControlId id) const {
    const Node* node = Find(id);
    if (!node) return false;
    for (; node; node = Find(node->Options.Parent))
      if (!node->Visible || !node->Enabled || node->Destroyed) return false;
    return true;
  }

  // The tab stop in `window` after `from` in creation order (before it when !forward) that
  // takes input, wrapping around; from a control outside the window or none, the first (the
  // last). kNoControl when the window has none.
  ControlId NextTabStop(ControlId window, ControlId from, bool forward) const {
    const std::vector<ControlId> stops = TabStops(window);
    if (stops.empty()) return kNoControl;
    if (from == window || RootOf(from) != window) return forward ? stops.front() : stops.back();
    // Ids are in creation order, so the stops are sorted, and `from` need not be one of them.
    if (forward) {
      const auto next = std::upper_bound(stops.begin(), stops.end(), from);
      return next == stops.end() ? stops.front() : *next;
    }
    const auto next = std::lower_bound(stops.begin(), stops.end(), from);
    return next == stops.begin() ? stops.back() : *(next - 1);
  }

  // The window's tab stops that take input, in creation order.
  std::vector<ControlId> TabStops(ControlId window) const {
    std::vector<ControlId> stops;
    for (const Node& node : nodes_) {
      if (node.Id != window && RootOf(node.Id) == window && node.Options.TabStop &&
          TakesInput(node.Id))
        stops.push_back(node.Id);
    }
    return stops;
  }

  // The control Alt with key (a letter, either case) reaches in window: a button or check box
  // with that access key, or the tab stop after a label with it; kNoControl when none takes input.
  ControlId AccessKeyTarget(ControlId window, int key) const {
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    for (const Node& node : nodes_) {
      if (node.Options.AccessKey != key || RootOf(node.Id) != window || node.Id == window) continue;
      const ControlId target = node.Options.Kind == ControlKind::Label
                                   ? NextTabStop(window, node.Id, true) : node.Id;
      if (TakesInput(target)) return target;
    }
    return kNoControl;
  }

  // The control that gets the focus when a window is activated (shown, or back from a message
  // box), as a dialog hands it on: the one that had it last while that one still takes input,
  // else the first tab stop.
  ControlId FocusOnActivation(ControlId window, ControlId last) const {
    if (last != window && RootOf(last) == window && TakesInput(last)) return last;
    return NextTabStop(window, kNoControl, true);
  }

 private:
  std::deque<Node> nodes_;  // a node keeps its address as others are added
  ControlId mainWindow_ = kNoControl;
};

}  // namespace tk
