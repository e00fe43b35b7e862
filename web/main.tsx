import { createRoot } from 'react-dom/client';
import { Splash } from './screens/Splash';
import './static/app.css';

const root = document.getElementById('root');
if (root) createRoot(root).render(<Splash />);
