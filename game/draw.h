// draw.h -- board drawing: the cells and view surfaces, candy pictures, the dirty map and presenting.
#pragma once
#include <SDL.h>
#include <cstdint>

#include "video/surface.h"

// Per player: boardCells holds the background and the settled candies, boardView adds
// everything that moves; both 144x312 in board coordinates, hidden row included.
// boardBackground has no hidden row: board row r uses its pixel rows from 24*(r-1).
enum { BoardPixelWidth = 144, BoardPixelHeight = 312 };
extern SDL_Surface *boardCells[2];
extern SDL_Surface *boardView[2];
extern SDL_Surface *boardBackground[2];
// The inner mask of every candy picture (picture 202, 8-bit): tints, glow, decals.
extern SDL_Surface *tintMask;
// The bomb blast frames (picture 205) and their weight map (206).
extern SDL_Surface *blastSheet;
extern SDL_Surface *blastWeights;

// Text and glow colour by kind 1..7, and 8 for the bomb's grey: red, green, blue.
extern const uint8_t candyTextColour[9][3];

// Start-up, once: the four board surfaces (again frees the old ones), the board
// pictures 1000, 1005 (1000 when missing), 200, 201, 202, 205, 206, the dirty maps,
// and both boardRects at their first places.
void CreateBoardSurfaces(void);
void LoadBoardPictures(void);
void ClearDirtyMaps(void);
void PlaceBoards(void);
// A pair of rectangles of the board's width placed beside each other like the boards,
// at fraction across of the screen's height: the boards, their scores and indicators.
void PlaceBesideBoards(MRect rects[2], int height, double down);
// A 144-pixel wide strip for a display above or below a board, filled from picture 1000.
SDL_Surface *CreateBoardStrip(int height);

// The candy sheet rectangle of a kind's picture (row kind - 1, column picture). False
// when the sheet is missing or does not hold it: such pictures are not drawn.
bool ZoradPictureRect(int kind, int picture, MRect *out);
// The same, also held by the sprite mask zoradMask: a picture DrawSprite can draw.
bool ZoradSpriteRect(int kind, int picture, MRect *out);
// DrawSprite of a kind's picture at r on the current surface; nothing for kind 0.
void DrawZorad(int kind, int picture, const MRect *r);
// The picture that shows a cell's look: bounces show their squash frames, the
// vaporize mark shows the plain candy.
int LookPicture(int look);

// All of these draw on the current surface (the caller acquires boardCells or
// boardView) and take rectangles in board coordinates.
void DrawCell(int player, const MRect *r, int kind, int picture, int overlay);
void DrawSeeThroughCell(const MRect *r, int shimmerColumn);
void RestoreCellBackground(int player, const MRect *r);
void TintZorad(const MRect *r, int kind, int picture, int red, int green, int blue, int weight);
// One cell from its layers: a see-through candy over the background, else DrawCell.
void DrawBoardCell(int player, int column, int row);
// DrawBoardCell on boardCells, then CopyToView: the usual way a rule shows a change.
void RedrawCell(int player, int column, int row);
// A see-through cell with another picture column (shimmer, clearing), the same way.
void RedrawSeeThroughCell(int player, int column, int row, int shimmerColumn);

// boardCells to boardView over r, and the covered cells marked for the frame.
void CopyToView(int player, const MRect *r);
// The same, gathered: many small overlapping copies within one step (the fragments of a
// whole board) are done pixel for pixel alike, in one pass, by FlushCopiesToView, which
// the step calls before it draws anything over the view again.
void GatherCopyToView(int player, const MRect *r);
void FlushCopiesToView(int player);
void InvalidateBoardRect(int player, const MRect *r);
// Once per frame by UpdatePlayers: the union of the dirty visible cells to the frame.
void PresentBoard(int player);
// The board background over the whole of boardCells, copied to the view: an empty board.
void RestoreWholeBoard(int player);
// All 78 cells from the layers: at round start and whenever a board is refilled.
void RedrawBoard(int player);
