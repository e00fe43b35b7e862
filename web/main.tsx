import { createRoot } from 'react-dom/client';
import { App } from './screens/App';
import { createAppStore } from './screens/createAppStore';
import { markStartupStep } from './storage/startupMarks';

markStartupStep('main-script');

const store = createAppStore();
const root = document.getElementById('root');
if (root) createRoot(root).render(<App store={store} />);
void store.init();
