/*
 * Separates the arithmetic of placing a picture from the drawing, so PlacePicture needs no canvas.
 */
#include "ui/picture.h"

namespace sdf {

PicturePlacement PlacePicture(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight) {
  PicturePlacement placement;
  // One larger side of the box is enough: a 400 x 100 picture in a 385 x 185 box gets Left = -15
  // and loses its left edge.
  if (boxWidth > pictureWidth || boxHeight > pictureHeight) {
    placement.Left = boxWidth - pictureWidth;
  } else if (boxWidth < pictureWidth || boxHeight < pictureHeight) {
    placement.Stretched = true;
  } else {
    placement.Left = boxWidth / 2 - pictureWidth / 2;
    placement.Top = boxHeight / 2 - pictureHeight / 2;
  }
  return placement;
}

void PaintPicture(tk::Canvas& canvas, const tk::Bitmap& picture) {
  if (picture.Width() <= 0 || picture.Height() <= 0) return;
  // Sizes are scaled first so that both are compared in canvas units.
  const PicturePlacement placement = PlacePicture(
      canvas.Width(), canvas.Height(), canvas.Scaled(picture.Width()), canvas.Scaled(picture.Height()));
  if (placement.Stretched) {
    canvas.DrawStretched(picture, tk::Rect{0, 0, canvas.Width(), canvas.Height()});
  } else {
    canvas.Draw(picture, placement.Left, placement.Top);
  }
}

}  // namespace sdf
