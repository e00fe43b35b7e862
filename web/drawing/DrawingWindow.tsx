import { useEffect, useRef, useState } from 'react';
import { failureText } from '../screens/dialogs/failureText';
import { SceneTooLargeError, sceneVersion, type BoardHandle, type DrawingPicture, type Whiteboard } from './whiteboard';
import './drawing.css';

export const HINT_NEW = 'Bitince Kaydet’e bas; çizim sayfaya eklenir.';
export const HINT_EXISTING = 'Kaydet’e basınca sayfadaki çizim güncellenir.';
export const HINT_NO_SCENE = 'Bu çizimin düzenlenebilir hâli bulunamadı, tuval boş açıldı. Kaydedersen eskisinin yerine geçer.';
export const HINT_SCENE_TOO_LARGE = 'Bu çizimin düzenlenebilir hâli açılamayacak kadar büyük; resim olarak kaldı, tuval boş açıldı. Kaydedersen eskisinin yerine geçer.';
export const HINT_UNSAVED = 'Çizimdeki değişiklikler kaydedilmedi.';
export const OPENING_TOOL = 'Çizim aracı açılıyor…';

/** What the drawing editor is given. */
export interface DrawingEditorProps {
  /** The existing drawing's picture, or null for a new drawing. */
  source: Blob | null;
  /** Called with the picture, or null for an empty drawing; a failure's message is shown and the window stays. */
  onSave(result: DrawingPicture | null): Promise<void>;
  /** Leaves without saving. */
  onClose(): void;
  theme: 'light' | 'dark';
  /** Shows a failure to the user. */
  onError(text: string): void;
}

/** Why a picture opened without its scene: it has none, or it is too large to unpack. */
type SceneFailure = 'none' | 'too-large' | null;
type Scene<S> = { reading: true } | { reading: false; scene: S | null; failed: SceneFailure };

/**
 * The full-window drawing editor: a bar with the title, a hint and the buttons over the
 * whiteboard. It notes the scene's version at the first press inside the whiteboard, so that
 * "Vazgeç" after no change closes at once and after a change asks first.
 */
export function DrawingWindow<S>({ whiteboard, source, onSave, onClose, theme, onError }: DrawingEditorProps & { whiteboard: Whiteboard<S> }) {
  const [scene, setScene] = useState<Scene<S>>(() => (source ? { reading: true } : { reading: false, scene: null, failed: null }));
  const [board, setBoard] = useState<BoardHandle | null>(null);
  const [saving, setSaving] = useState(false);
  const [asking, setAsking] = useState(false);
  const recorded = useRef<number | null>(null);

  useEffect(() => {
    if (!source) return;
    let current = true;
    whiteboard.readScene(source).then(
      (read) => current && setScene({ reading: false, scene: read, failed: null }),
      (error: unknown) => current && setScene({ reading: false, scene: null, failed: error instanceof SceneTooLargeError ? 'too-large' : 'none' }),
    );
    return () => {
      current = false;
    };
  }, [whiteboard, source]);

  const recordVersion = () => {
    if (recorded.current === null && board) recorded.current = sceneVersion(board.elements());
  };

  const cancel = () => {
    if (!board || recorded.current === null || sceneVersion(board.elements()) === recorded.current) onClose();
    else setAsking(true);
  };

  const save = async () => {
    if (!board) return;
    setSaving(true);
    try {
      await onSave(await board.exportPicture());
    } catch (error) {
      onError(failureText(error));
    }
    setSaving(false);
  };

  const failed = scene.reading ? null : scene.failed;
  const warning = asking || failed !== null;
  const hint = asking ? HINT_UNSAVED : failed === 'too-large' ? HINT_SCENE_TOO_LARGE : failed === 'none' ? HINT_NO_SCENE : source ? HINT_EXISTING : HINT_NEW;
  return (
    <div className="drawing-window" role="dialog" aria-modal="true" aria-label="Çizim">
      <div className="drawing-bar">
        <h2 className="drawing-title">Çizim</h2>
        <p className={warning ? 'drawing-hint drawing-hint-warning' : 'drawing-hint'} role={warning ? 'alert' : undefined}>
          {hint}
        </p>
        <div className="drawing-buttons">
          {asking ? (
            <>
              <button type="button" className="btn" onClick={() => setAsking(false)}>
                Çizime dön
              </button>
              <button type="button" className="btn btn-danger" onClick={onClose}>
                Kaydetmeden kapat
              </button>
            </>
          ) : (
            <>
              <button type="button" className="btn" disabled={saving} onClick={cancel}>
                Vazgeç
              </button>
              <button type="button" className="btn btn-primary" disabled={!board || saving} onClick={() => void save()}>
                {saving ? 'Kaydediliyor…' : 'Kaydet'}
              </button>
            </>
          )}
        </div>
      </div>
      <div className="drawing-board" onPointerDownCapture={recordVersion} onKeyDownCapture={recordVersion}>
        {scene.reading ? (
          <p className="drawing-waiting">{OPENING_TOOL}</p>
        ) : (
          <whiteboard.Board scene={scene.scene} theme={theme} onReady={setBoard} />
        )}
      </div>
    </div>
  );
}
