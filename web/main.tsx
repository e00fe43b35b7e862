import { createRoot } from 'react-dom/client';
import { Splash } from './screens/Splash';
import { startLocalService } from './storage/startLocalService';
import './static/app.css';

const root = document.getElementById('root');
if (root) createRoot(root).render(<Splash />);

// Until the application state owns start-up, the notes service starts with the page.
startLocalService().catch((error: unknown) => console.error('[yerel] not servisi başlatılamadı:', error));
