/**
 * The folder of the whiteboard's assets, in the built bundle and at run time: the build copies
 * its fonts to "<folder>/fonts/" and the program serves them from there.
 */
export const WHITEBOARD_ASSET_FOLDER = 'excalidraw';
