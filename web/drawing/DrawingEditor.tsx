import { DrawingWindow, type DrawingEditorProps } from './DrawingWindow';
import { excalidrawWhiteboard } from './excalidrawWhiteboard';

/** The drawing editor over the whiteboard library; loaded on first use, with the library. */
export function DrawingEditor(props: DrawingEditorProps) {
  return <DrawingWindow whiteboard={excalidrawWhiteboard} {...props} />;
}
