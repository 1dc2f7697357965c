// How the package's picture sits in its box.
#pragma once

#include "toolkit/toolkit.h"

namespace sdf {

struct PicturePlacement {
  bool Stretched = false;  // over the box's whole client rectangle, aspect ratio not kept
  int Left = 0;            // otherwise unscaled with its top-left corner here (clipped)
  int Top = 0;
};

// A picture smaller than the box in either direction sits unscaled against the box's top-right
// corner; one at least as large in both and larger in one is stretched; an equal one fills it.
PicturePlacement PlacePicture(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight);

// Draws picture on the box's canvas as PlacePicture says, for the picture at the canvas's
// scale; an empty picture draws nothing.
void PaintPicture(tk::Canvas& canvas, const tk::Bitmap& picture);

}  // namespace sdf
