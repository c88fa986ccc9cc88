#pragma once
// The drive boxes of the registration dialog and the existing-layout page show each drive as the
// folder it is mounted on, which is longer than the drive letter their templates were sized for:
// a box is widened until its longest entry shows whole, first to the right, never past the
// right edge of the control it lines up with, then, where a neighbour on its left is given, to
// the left, never over the neighbour's text (which is narrowed to it). The opened list is as
// wide as the longest entry. A folder longer than that room is shortened by the box that shows
// it (MountFolderBox).
class QComboBox;
class QWidget;

void WidenToShowEveryEntry(QComboBox* box, const QWidget* rightEdge, QWidget* leftNeighbour = nullptr);
