// The controls of a toolkit, whatever shows them, and the rules that hold for them on every
// backend: the colours a new control starts with, which controls take input, and the order in
// which Tab moves the focus. A backend keeps its native part (a window handle, a recorded
// state) in a node type derived from ControlNode and leaves these rules to the tree.
#pragma once

#include <memory>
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
    Node& node = *nodes_.emplace_back(std::make_unique<Node>());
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
  // The nodes in creation order, as nodes rather than their boxes.
  template <class Box, class N>
  struct Iterator {
    Box at;
    N& operator*() const { return **at; }
    Iterator& operator++() { ++at; return *this; }
    bool operator!=(const Iterator& other) const { return at != other.at; }
  };
  using Boxes = std::vector<std::unique_ptr<Node>>;
  Iterator<typename Boxes::iterator, Node> begin() { return {nodes_.begin()}; }
  Iterator<typename Boxes::iterator, Node> end() { return {nodes_.end()}; }
  Iterator<typename Boxes::const_iterator, const Node> begin() const { return {nodes_.begin()}; }
  Iterator<typename Boxes::const_iterator, const Node> end() const { return {nodes_.end()}; }

  // nullptr for an id the tree never handed out.
  Node* Find(ControlId id) {
    return const_cast<Node*>(std::as_const(*this).Find(id));
  }
  const Node* Find(ControlId id) const {
    if (id < 1 || id > Count()) return nullptr;
    return nodes_[static_cast<std::size_t>(id) - 1].get();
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
    const ControlId count = Count();
    const bool inside = from != window && RootOf(from) == window;
    ControlId at = inside ? from : (forward ? 0 : count + 1);
    for (ControlId step = 1; step <= count; ++step) {
      at = forward ? at % count + 1 : (at + count - 2) % count + 1;
      if (at != window && RootOf(at) == window && Find(at)->Options.TabStop && TakesInput(at))
        return at;
    }
    return kNoControl;
  }

  // The control Alt with key (a letter, either case) reaches in window: a button or check box
  // with that access key, or the tab stop after a label with it; kNoControl when none takes input.
  ControlId AccessKeyTarget(ControlId window, int key) const {
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    for (const auto& box : nodes_) {
      const Node& node = *box;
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
  std::vector<std::unique_ptr<Node>> nodes_;  // boxed: a node keeps its address
  ControlId mainWindow_ = kNoControl;
};

}  // namespace tk
